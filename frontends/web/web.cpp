#include "frontends/web/web.h"

#include <array>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "display/errors.h"
#include "display/image/picture.h"
#include "display/input/key_script.h"
#include "display/input/keys.h"
#include "frontends/web/help_screen.h"
#include "frontends/web/practice.h"
#include "help/pager.h"

namespace frontends {

using display::Done;
using display::Failure;
using display::IndexedImage;
using display::KeyAt;
using display::KeyScriptForm;
using display::KeyString;
using display::kFileNotFound;
using display::NamedKey;
using display::RenderScreen;
using display::Screen;
using display::ScreenInWords;
using display::Status;
using display::TextScreen;
using display::TickClock;
using display::ToRgb;

namespace {

// The canvas's bytes of each palette index: its RGB, opaque; taken from ToRgb, the one place
// that knows the palette's colours.
std::array<std::array<std::uint8_t, 4>, 16> CanvasColours() {
  IndexedImage indices{16, 1, {}};
  for (std::uint8_t i = 0; i < 16; ++i) indices.pixels.push_back(i);
  const std::vector<std::uint8_t> rgb = ToRgb(indices);
  std::array<std::array<std::uint8_t, 4>, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 255};
  }
  return colours;
}

// What a key string asks of the help's pages: the help program's own request for the key it
// would read from a terminal. Esc, q, Q and Ctrl+C are the same bytes there; PgUp is not.
help::Request HelpRequest(std::string_view key) {
  if (key == KeyString(NamedKey::kPgUp)) return help::Request::kPrevious;
  return help::Classify(key);
}

bool IsEntryCommand(std::string_view key) {
  return key == "F" || key == "f" || key == "T" || key == "t";
}

}  // namespace

WebFrontend::WebFrontend(Page& page, std::deque<std::string> script)
    : page_(page), script_(std::move(script)), clock_(Now()) {}

TickClock::Clock::time_point WebFrontend::Now() {
  const std::chrono::duration<double, std::milli> since(page_.Now());
  return TickClock::Clock::time_point(
      std::chrono::duration_cast<TickClock::Clock::duration>(since));
}

void WebFrontend::Present(const Screen& screen) {
  presented_ = &screen;
  // The frame first, then the words: a key's frame waits for nothing else.
  if (shown_.Update(screen)) {
    static const std::array<std::array<std::uint8_t, 4>, 16> kColours = CanvasColours();
    const IndexedImage image = RenderScreen(shown_.picture());
    canvas_.resize(image.pixels.size() * 4);
    std::uint8_t* out = canvas_.data();
    for (const std::uint8_t index : image.pixels) {
      std::memcpy(out, kColours[index & 15].data(), 4);
      out += 4;
    }
    page_.Show(canvas_, image.width, image.height);
  }
  std::string words = help_words_;
  bool entering = false;
  if (words.empty()) {
    words = ScreenInWords(screen);
    entering = screen.words.entering;
    if (practice_) {
      // F and T are refused: only the practice's own keys type a number, and nothing is said
      // while they do.
      words.resize(entering ? 0 : WordsWithoutSignal(words).size());
      entering = false;
    }
  }
  if (words != said_ || entering != said_entering_) {
    said_ = words;
    said_entering_ = entering;
    page_.Say(said_, said_entering_);
  }
}

Typed WebFrontend::Type(std::string key) {
  if (ended_ || key.empty()) return Typed::kNothing;
  if (practice_ && IsEntryCommand(key)) return Typed::kRefused;
  buffer_.Push(std::move(key));
  return Typed::kTyped;
}

Typed WebFrontend::Tap(double across, double down, int slack) {
  if (ended_ || presented_ == nullptr) return Typed::kNothing;
  std::optional<std::string> key = KeyAt(*presented_, across, down, slack);
  if (!key) return Typed::kNothing;
  return Type(std::move(*key));
}

void WebFrontend::StartPractice(std::deque<std::string> keys) {
  assert(script_.empty());
  practice_ = true;
  practice_keys_ = keys.size();
  script_.swap(keys);
}

void WebFrontend::FinishPractice() {
  if (!practice_) return;
  practice_ = false;
  hidden_ = 0;
  if (presented_ != nullptr) Present(*presented_);
}

void WebFrontend::SaveScreen() {
  if (!buffer_.QueuePicture()) page_.SaveScreen();
}

std::string WebFrontend::NextKey(const Screen& screen) {
  std::string key;
  if (!script_.empty()) {
    key = std::move(script_.front());
    script_.pop_front();
  }
  while (key.empty()) {
    while (buffer_.empty()) {
      Present(screen);
      page_.Sleep(-1, true);
    }
    key = buffer_.NextKey([&] {
      Present(screen);
      page_.SaveScreen();
    });
  }
  played_ += KeyScriptForm(key);
  if (practice_keys_ > 0) {
    --practice_keys_;
    hidden_ = played_.size();
  }
  return key;
}

std::string WebFrontend::ReadKey(const Screen& screen) { return NextKey(screen); }

std::uint64_t WebFrontend::Ticks() { return clock_.TicksAt(Now()); }

void WebFrontend::WaitForTick(std::uint64_t tick, const Screen& screen) {
  Present(screen);
  for (;;) {
    const TickClock::Clock::time_point now = Now();
    if (clock_.TicksAt(now) >= tick) return;
    const std::chrono::duration<double, std::milli> left = clock_.TimeOfTick(tick) - now;
    page_.Sleep(std::ceil(left.count()), false);
  }
}

Status WebFrontend::RunCommand(std::string_view command, Screen& screen) {
  if (command != "AYUDA") return Failure{"", kFileNotFound};
  // The help's pages take the text screen; the program's own text comes back afterwards, as a
  // terminal's does when the help program gives its screen back.
  const TextScreen text = screen.text;
  const bool cursor_visible = screen.cursor_visible;
  const std::span<const help::Page> pages = WebHelpPages(page_.Touch());
  page_.HelpShown(true);
  for (std::size_t page = 0; page < pages.size();) {
    PutHelpPage(pages, page, screen.text);
    help_words_ = HelpPageInWords(pages, page);
    screen.cursor_visible = false;
    const help::Request request = HelpRequest(NextKey(screen));
    if (request == help::Request::kPrevious) {
      if (page > 0) --page;
    } else if (request == help::Request::kNext) {
      ++page;
    } else {
      break;
    }
  }
  help_words_.clear();
  page_.HelpShown(false);
  screen.text = text;
  screen.cursor_visible = cursor_visible;
  return Done{};
}

void WebFrontend::End(const Screen& screen) {
  if (ended_) return;
  Present(screen);
  ended_ = true;
  if (buffer_.Finish()) page_.SaveScreen();
  script_.clear();
  practice_keys_ = 0;
}

}  // namespace frontends
