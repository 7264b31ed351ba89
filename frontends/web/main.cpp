// The program of the web page: the instrument on the web front-end, run again each time the page
// asks for a fresh start. Built with emscripten only; library.js and page.js are its other half.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <deque>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/instrument.h"
#include "app/readouts.h"
#include "display/errors.h"
#include "display/program.h"
#include "frontends/web/key_event.h"
#include "frontends/web/keys.h"
#include "frontends/web/link.h"
#include "frontends/web/page.h"
#include "frontends/web/practice.h"
#include "frontends/web/web.h"

// What library.js gives the program. The sleeps are asynchronous: the program's stack is put
// aside (Asyncify) until the page wakes it.
extern "C" {
void osc_page_show(const std::uint8_t* rgba, int width, int height);
void osc_page_say(const char* words, int entering);
void osc_page_save();
void osc_page_sleep(double milliseconds, int until_key);
void osc_page_wait_restart();
int osc_page_query(char* buffer, int size);
void osc_page_refuse(const char* message);
void osc_page_ended(const char* message);
int osc_page_touch();
void osc_page_help_shown(int shown);
void osc_page_practice(int on, int tolerance_percent, int drawn, const int* readout_cells);
unsigned osc_page_random();
}

namespace {

class BrowserPage : public frontends::Page {
 public:
  void Show(const std::vector<std::uint8_t>& rgba, int width, int height) override {
    osc_page_show(rgba.data(), width, height);
  }
  void Say(const std::string& words, bool entering) override {
    osc_page_say(words.c_str(), entering ? 1 : 0);
  }
  void SaveScreen() override { osc_page_save(); }
  void Sleep(double milliseconds, bool until_key) override {
    osc_page_sleep(milliseconds, until_key ? 1 : 0);
  }
  double Now() override { return emscripten_get_now(); }
  bool Touch() override { return osc_page_touch() != 0; }
  void HelpShown(bool shown) override { osc_page_help_shown(shown ? 1 : 0); }
};

// The run in progress; none between the end of one and the start of the next.
frontends::WebFrontend* running = nullptr;
// The run in progress, or the one that ended until the next starts: its screen can still be
// saved and its keys linked.
frontends::WebFrontend* current = nullptr;

// Where page.js writes the two strings of a key event: KeyboardEvent.key, then .code.
char key_text[2][frontends::kKeyTextSize];

// Saves the picture on show: after the keys that wait while a run goes on, at once after it.
void Save() {
  if (running != nullptr) {
    running->SaveScreen();
  } else if (current != nullptr) {
    osc_page_save();
  }
}

// The practice of the link, with its signal drawn where it is random, and its code (empty
// without one); whether it is still on.
frontends::Practice practice;
std::string practice_code;
bool practising = false;
bool drawn = false;  // the link's practice draws its signal at random, anew at each load
// The text cells of the two readouts a practice hides, for the page: row, first and last column
// of the frequency's, then of the amplitude's.
constexpr int kReadoutCells[] = {
    app::kFrequencyCells.row, app::kFrequencyCells.first, app::kFrequencyCells.last,
    app::kAmplitudeCells.row, app::kAmplitudeCells.first, app::kAmplitudeCells.last,
};

// Tells the page that the practice is on, or over.
void TellPractice(bool on) {
  osc_page_practice(on ? 1 : 0, practice.tolerance_percent, drawn ? 1 : 0, kReadoutCells);
}

std::string Query() {
  std::string query(static_cast<std::size_t>(osc_page_query(nullptr, 0)), '\0');
  osc_page_query(query.data(), static_cast<int>(query.size()) + 1);
  return query;
}

// The keys of the page's link; its practice, with its signal drawn where it is random, is on
// from the start. A link with both is refused for the practice, whatever its keys.
display::Result<std::deque<std::string>> ReadLink(std::string_view query) {
  OSC_ASSIGN_OR_RETURN(const std::optional<frontends::Practice> linked,
                       frontends::LinkPractice(query));
  if (linked) {
    drawn = linked->random();
    practice = frontends::DrawPractice(*linked, osc_page_random());
    practice_code = frontends::EncodePractice(practice);
    practising = true;
  }
  return frontends::LinkKeys(query);
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* osc_key_text(int which) { return key_text[which & 1]; }

// A key event, its strings in osc_key_text(0) and (1), its modifiers as the bits of key_event.h.
// Returns that header's bits of what became of it.
EMSCRIPTEN_KEEPALIVE int osc_key(int modifiers) {
  if (current == nullptr) return 0;
  const frontends::PageKey mapped = frontends::MapBrowserKey({
      .key = key_text[0],
      .code = key_text[1],
      .ctrl = (modifiers & frontends::kKeyCtrl) != 0,
      .alt = (modifiers & frontends::kKeyAlt) != 0,
      .shift = (modifiers & frontends::kKeyShift) != 0,
      .meta = (modifiers & frontends::kKeyMeta) != 0,
      .alt_graph = (modifiers & frontends::kKeyAltGraph) != 0,
      .released = (modifiers & frontends::kKeyReleased) != 0,
  });
  if (mapped.save_screen) Save();
  if (running == nullptr || running->ended()) return 0;
  int result = mapped.prevent_default ? frontends::kKeyPreventDefault : 0;
  switch (running->Type(mapped.key)) {
    case frontends::Typed::kTyped:
      return result | frontends::kKeyTyped;
    case frontends::Typed::kRefused:
      return result | frontends::kKeyRefused;
    case frontends::Typed::kNothing:
      return result;
  }
  return result;
}

// A tap or a click on the canvas at this point, in fractions of its size, with this slack in
// pixels of the picture. Returns 1 when it typed the key of a key box, 2 when that key was F or
// T, which a practice refuses, else 0.
EMSCRIPTEN_KEEPALIVE int osc_tap(double across, double down, int slack) {
  return running != nullptr ? static_cast<int>(running->Tap(across, down, slack)) : 0;
}

// Saves the picture on show, after the keys that wait.
EMSCRIPTEN_KEEPALIVE void osc_save() { Save(); }

// The key script of every key the program has been given in this run.
EMSCRIPTEN_KEEPALIVE const char* osc_played() {
  return current != nullptr ? current->played().data() : "";
}

// Whether the measured value of a quantity (0 the frequency in hertz, 1 the amplitude in volts
// peak to peak) is the practice's within its tolerance: -1 too low, 0 right, 1 too high; 2 when
// no practice is on, or for another quantity.
EMSCRIPTEN_KEEPALIVE int osc_practice_check(int quantity, double value) {
  if (!practising || static_cast<unsigned>(quantity) > 1) return 2;
  return frontends::JudgeAnswer(practice, static_cast<frontends::Measured>(quantity), value);
}

// The practice is over: F and T work again, the words say all four settings at once, and the
// page hears it (TellPractice) before this returns. A fresh start is then the
// instrument's own.
EMSCRIPTEN_KEEPALIVE void osc_practice_finish() {
  if (!practising) return;
  practising = false;
  if (current != nullptr) current->FinishPractice();
  TellPractice(false);
}

// The code of the practice on show, a random one's with its drawn signal; "" when none. It stays
// once the practice is over.
EMSCRIPTEN_KEEPALIVE const char* osc_practice_code() { return practice_code.c_str(); }

// The code of a practice for the teacher's form (frequency and amplitude both 0: drawn at random;
// an index -1: not given), or why the values cannot make one: a message, which has spaces, as no
// code has.
EMSCRIPTEN_KEEPALIVE const char* osc_practice_make(double frequency_hz, double amplitude_vpp,
                                                   int tolerance_percent, int volt_idx,
                                                   int time_idx) {
  static std::string made;
  const display::Result<frontends::Practice> made_practice =
      frontends::MakePractice(frequency_hz, amplitude_vpp, tolerance_percent, volt_idx, time_idx);
  made =
      made_practice ? frontends::EncodePractice(*made_practice) : made_practice.failure().message;
  return made.c_str();
}

}  // extern "C"

int main() {
  BrowserPage page;
  display::Result<std::deque<std::string>> script = ReadLink(Query());
  if (!script) {
    osc_page_refuse(("osciloscopio: " + script.failure().message).c_str());
    return 0;
  }
  for (;;) {
    frontends::WebFrontend frontend(page, std::move(*script));
    script->clear();
    if (practising) {
      frontend.StartPractice(frontends::PracticeKeys(practice));
      TellPractice(true);
    }
    running = current = &frontend;
    display::Outcome outcome{display::Ending::kEndProgram};
    try {
      outcome = display::RunProgram(frontend, app::RunInstrument);
    } catch (const std::bad_alloc&) {
      outcome = {display::Ending::kFatalError, display::kOutOfMemory};
    }
    running = nullptr;
    osc_page_ended(
        outcome.ending == display::Ending::kFatalError
            ? ("error " + std::to_string(outcome.error) + ": " + display::ErrorText(outcome.error))
                  .c_str()
            : "");
    osc_page_wait_restart();
    current = nullptr;
  }
}
