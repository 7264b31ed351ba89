// The window's keyboard: synthetic SDL events through the key mapping, under SDL's dummy video
// driver, so no display is needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "display/input/keys.h"
#include "frontends/window/keys.h"

namespace {

using frontends::KeyMapper;
using frontends::WindowKey;

// Brings SDL's video subsystem up once for the whole test program rather than once per test. Press
// looks key symbols up in SDL's keyboard layout, so the tests build their events between SetUp and
// TearDown. No window is opened; the events are plain structs handed straight to the mapper.
class SdlEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Must come before the video subsystem starts, since SDL picks its driver at that moment. The
    // 1 overwrites a value already in the environment, so a developer's own setting does not bring
    // in a real display.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    // A fatal failure here makes googletest skip the tests, so they do not go on to report
    // misleading mapping errors.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override { SDL_Quit(); }
};
// Registers during static initialisation, before RUN_ALL_TESTS. The variable exists only to make
// that call happen; googletest owns the object and deletes it, so it must not be deleted here.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SdlEnvironment);

// Builds an unmodified first press unless told otherwise. The symbol comes from SDL's current
// layout, and the modifiers are stored in the event itself, so no modifier key needs to be pressed
// first.
SDL_Event Press(SDL_Scancode scancode, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
  event.key.keysym.mod = mod;
  return event;
}

// A press of the key at `scancode` that the layout gives the symbol `sym`.
SDL_Event SymbolPress(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
  // Press fills in the layout's own symbol, which is then replaced. Scancode and symbol can so
  // disagree, as on a layout that puts S on the key at O.
  SDL_Event event = Press(scancode, mod);
  event.key.keysym.sym = sym;
  return event;
}

// Starts from an unmodified Press, so that only the event type and the state tell the two apart.
SDL_Event Release(SDL_Scancode scancode) {
  SDL_Event event = Press(scancode);
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  return event;
}

SDL_Event Text(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // Copies at most one byte less than the array holds; the zeroed event supplies the terminator,
  // which strncpy leaves out when the text is cut.
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  return event;
}

// Appends byte by byte, so a zero code is kept as a character instead of ending the string. Codes
// are ints so that values above 127, such as 0xA4, can be written without narrowing errors.
std::string Bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}
// A zero byte followed by the scan code: Extended(72) is two bytes long, 0 and then 'H'.
std::string Extended(int scan_code) { return Bytes({0, scan_code}); }

// What the window makes of the events, one entry per key string; the window's own actions as
// "<fullscreen>" and "<print>".
std::vector<std::string> Map(const std::vector<SDL_Event>& events) {
  // One mapper takes the whole list, because a press can affect the event after it: Alt+X followed
  // by the text "x" must give one key, not two. Each call starts with a fresh mapper, so nothing
  // carries over between cases.
  KeyMapper mapper;
  std::vector<std::string> out;
  for (const SDL_Event& event : events) {
    WindowKey key = mapper.Map(event);
    switch (key.action) {
      case WindowKey::Action::kNone:
        EXPECT_TRUE(key.keys.empty());
        break;
      case WindowKey::Action::kKey:
        EXPECT_FALSE(key.keys.empty());
        out.insert(out.end(), key.keys.begin(), key.keys.end());
        break;
      case WindowKey::Action::kToggleFullscreen:
        // Window actions go into the same list as the keys, so a comparison also checks their
        // order and number.
        out.push_back("<fullscreen>");
        break;
      case WindowKey::Action::kPrintScreen:
        out.push_back("<print>");
        break;
    }
  }
  return out;
}

struct Case {
  const char* name;
  std::vector<SDL_Event> events;
  std::vector<std::string> keys;
};

TEST(WindowKeysTest, EventsBecomeKeyStrings) {
  // What a row leaves out is tested as well. The keypad row without NumLock has eleven presses but
  // ten results, since the 5 gives nothing. Ctrl with a letter gives the letter's place in the
  // alphabet: A is 1, Z is 26, and O in the moved layout is 15.
  const Case cases[] = {
      {"arrows",
       {Press(SDL_SCANCODE_UP), Press(SDL_SCANCODE_DOWN), Press(SDL_SCANCODE_LEFT),
        Press(SDL_SCANCODE_RIGHT)},
       {Extended(72), Extended(80), Extended(75), Extended(77)}},
      {"function keys",
       {Press(SDL_SCANCODE_F1), Press(SDL_SCANCODE_F2), Press(SDL_SCANCODE_F10),
        Press(SDL_SCANCODE_F12)},
       {Extended(59), Extended(60), Extended(68), Extended(134)}},
      {"cursor block",
       {Press(SDL_SCANCODE_HOME), Press(SDL_SCANCODE_END), Press(SDL_SCANCODE_PAGEUP),
        Press(SDL_SCANCODE_PAGEDOWN), Press(SDL_SCANCODE_INSERT), Press(SDL_SCANCODE_DELETE)},
       {Extended(71), Extended(79), Extended(73), Extended(81), Extended(82), Extended(83)}},
      {"keypad with NumLock off is the cursor block",
       {Press(SDL_SCANCODE_KP_8), Press(SDL_SCANCODE_KP_2), Press(SDL_SCANCODE_KP_4),
        Press(SDL_SCANCODE_KP_6), Press(SDL_SCANCODE_KP_7), Press(SDL_SCANCODE_KP_1),
        Press(SDL_SCANCODE_KP_9), Press(SDL_SCANCODE_KP_3), Press(SDL_SCANCODE_KP_0),
        Press(SDL_SCANCODE_KP_PERIOD), Press(SDL_SCANCODE_KP_5)},
       {Extended(72), Extended(80), Extended(75), Extended(77), Extended(71), Extended(79),
        Extended(73), Extended(81), Extended(82), Extended(83)}},
      {"keypad with NumLock on types digits through text only",
       {Press(SDL_SCANCODE_KP_8, KMOD_NUM), Text("8"), Press(SDL_SCANCODE_KP_1, KMOD_NUM),
        Text("1"), Press(SDL_SCANCODE_KP_PERIOD, KMOD_NUM), Text(".")},
       {"8", "1", "."}},
      {"arrows are arrows whatever NumLock", {Press(SDL_SCANCODE_UP, KMOD_NUM)}, {Extended(72)}},
      {"control characters",
       {Press(SDL_SCANCODE_ESCAPE), Press(SDL_SCANCODE_RETURN), Press(SDL_SCANCODE_KP_ENTER),
        Press(SDL_SCANCODE_BACKSPACE), Press(SDL_SCANCODE_TAB)},
       {"\x1b", "\r", "\r", "\b", "\t"}},
      {"printable characters only through text input",
       {Press(SDL_SCANCODE_F), Text("f"), Press(SDL_SCANCODE_T, KMOD_LSHIFT), Text("T"),
        Press(SDL_SCANCODE_5), Text("5")},
       {"f", "T", "5"}},
      {"code page 437 from UTF-8",
       {Text("\u00f1"), Text("\u00d1"), Text("\u00f3"), Text("\u00b5"), Text("\u03bc"),
        Text("\u00b0")},
       {Bytes({0xA4}), Bytes({0xA5}), Bytes({0xA2}), Bytes({0xE6}), Bytes({0xE6}), Bytes({0xF8})}},
      {"characters with no code page 437 byte are dropped",
       {Text("\u20ac"), Text("a\u20acb")},
       {"a", "b"}},
      {"Ctrl with a letter, and NumLock does not change it",
       {Press(SDL_SCANCODE_A, KMOD_LCTRL), Press(SDL_SCANCODE_Z, KMOD_RCTRL),
        Press(SDL_SCANCODE_C, KMOD_LCTRL | KMOD_NUM)},
       {Bytes({1}), Bytes({26}), Bytes({3})}},
      {"Alt with a letter gives its scan code once, though text follows",
       {Press(SDL_SCANCODE_X, KMOD_LALT), Text("x"), Release(SDL_SCANCODE_X),
        Press(SDL_SCANCODE_F, KMOD_LALT | KMOD_NUM), Text("f"), Press(SDL_SCANCODE_Q, KMOD_LALT)},
       {Extended(45), Extended(33), Extended(16)}},
      {"after a taken press the next press types again",
       {Press(SDL_SCANCODE_A, KMOD_LALT), Press(SDL_SCANCODE_B), Text("b")},
       {Extended(30), "b"}},
      {"AltGr types through text input", {Press(SDL_SCANCODE_2, KMOD_RALT), Text("@")}, {"@"}},
      {"key repeat is kept",
       {Press(SDL_SCANCODE_RIGHT), Press(SDL_SCANCODE_RIGHT, 0, true)},
       {Extended(77), Extended(77)}},
      {"releases give nothing", {Release(SDL_SCANCODE_UP), Release(SDL_SCANCODE_ESCAPE)}, {}},
      {"F11 and Alt+Enter are the window's, repeats ignored",
       {Press(SDL_SCANCODE_F11), Press(SDL_SCANCODE_F11, 0, true),
        Press(SDL_SCANCODE_RETURN, KMOD_LALT), Press(SDL_SCANCODE_RETURN, KMOD_RALT | KMOD_NUM),
        Press(SDL_SCANCODE_KP_ENTER, KMOD_LALT | KMOD_CAPS),
        Press(SDL_SCANCODE_RETURN, KMOD_LALT, true)},
       {"<fullscreen>", "<fullscreen>", "<fullscreen>", "<fullscreen>"}},
      {"PrintScreen saves, its repeats do not",
       {Press(SDL_SCANCODE_PRINTSCREEN), Press(SDL_SCANCODE_PRINTSCREEN, 0, true)},
       {"<print>"}},
      {"Ctrl+S saves as PrintScreen does, with Shift or NumLock too; its letter never types",
       {Press(SDL_SCANCODE_S, KMOD_LCTRL), Text("s"), Press(SDL_SCANCODE_S, KMOD_LCTRL, true),
        Press(SDL_SCANCODE_S, KMOD_RCTRL | KMOD_LSHIFT | KMOD_NUM), Text("S")},
       {"<print>", "<print>"}},
      {"Ctrl+S by its letter, where the layout has put it",
       {SymbolPress(SDL_SCANCODE_O, SDLK_s, KMOD_LCTRL),
        SymbolPress(SDL_SCANCODE_S, SDLK_o, KMOD_LCTRL)},
       {"<print>", Bytes({15})}},
      {"Ctrl+Alt+S is no save and no key; AltGr+Ctrl+S is a save",
       {Press(SDL_SCANCODE_S, KMOD_LCTRL | KMOD_LALT),
        Press(SDL_SCANCODE_S, KMOD_LCTRL | KMOD_RALT)},
       {"<print>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares whole lists, so an extra, missing or reordered key fails the row; the remaining
    // rows still run.
    EXPECT_EQ(Map(c.events), c.keys);
  }
}

// Every key that a key script can name, and so replay, can be typed in the window too, but F11,
// which is the window's own.
TEST(WindowKeysTest, EveryNamedKeyHasAKey) {
  std::vector<std::string> typed;
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    // Each scancode is pressed alone, without modifiers or following text, so a named key counts
    // only if its bare press produces it. F11 yields "<fullscreen>" here instead of a key string,
    // hence its exception below.
    const std::vector<std::string> keys = Map({Press(static_cast<SDL_Scancode>(scancode))});
    typed.insert(typed.end(), keys.begin(), keys.end());
  }
  for (const display::NamedKeyEntry& entry : display::kNamedKeys) {
    // An entry with an empty script name cannot be written in a key script, so it is not required
    // here.
    if (entry.script_name.empty() || entry.key == display::NamedKey::kF11) continue;
    SCOPED_TRACE(entry.script_name);
    EXPECT_NE(std::find(typed.begin(), typed.end(), entry.string()), typed.end());
  }
}

}  // namespace
