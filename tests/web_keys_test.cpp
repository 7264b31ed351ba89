// The web page's key table: which keydown events are the instrument's, which key strings they
// give, and which the browser keeps for itself.
#include <gtest/gtest.h>

#include <span>

#include "frontends/web/keys.h"

namespace {

using namespace std::string_literals;
using frontends::BrowserKey;
using frontends::MapBrowserKey;

struct Case {
  BrowserKey event;
  std::string key;  // empty: none for the program
  bool prevented;
};

BrowserKey Key(std::string_view key, std::string_view code = "") { return {key, code}; }
BrowserKey Ctrl(BrowserKey event) {
  event.ctrl = true;
  return event;
}
BrowserKey Alt(BrowserKey event) {
  event.alt = true;
  return event;
}
BrowserKey Shift(BrowserKey event) {
  event.shift = true;
  return event;
}
BrowserKey Meta(BrowserKey event) {
  event.meta = true;
  return event;
}
BrowserKey AltGraph(BrowserKey event) {
  event.ctrl = event.alt = event.alt_graph = true;
  return event;
}

void Check(std::span<const Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.event.key) + " " + std::string(c.event.code) +
                 (c.event.ctrl ? " ctrl" : "") + (c.event.alt ? " alt" : "") +
                 (c.event.shift ? " shift" : "") + (c.event.meta ? " meta" : ""));
    const frontends::PageKey mapped = MapBrowserKey(c.event);
    EXPECT_EQ(mapped.key, c.key);
    EXPECT_EQ(mapped.prevent_default, c.prevented);
  }
}

TEST(MapBrowserKey, NamedKeysAreTheInstrumentsWithTheScriptsKeyStrings) {
  const Case cases[] = {
      {Key("ArrowUp", "ArrowUp"), "\0H"s, true},
      {Key("ArrowDown", "Numpad2"), "\0P"s, true},  // the keypad with NumLock off
      {Key("ArrowLeft"), "\0K"s, true},
      {Key("ArrowRight"), "\0M"s, true},
      {Key("Home"), "\0G"s, true},
      {Key("End"), "\0O"s, true},
      {Key("PageUp"), "\0I"s, true},
      {Key("PageDown"), "\0Q"s, true},
      {Key("Insert"), "\0R"s, true},
      {Key("Delete"), "\0S"s, true},
      {Key("F1"), "\0;"s, true},
      {Key("F5"), "\0?"s, true},
      {Key("F10"), "\0D"s, true},
      {Key("F12"), "\0\x86"s, true},
      {Key("Escape"), "\x1B", true},
      {Key("Enter", "NumpadEnter"), "\r", true},
      {Key("Backspace"), "\b", true},
      {Key("Tab"), "\t", true},
      // Shift changes nothing of a named key but Tab's.
      {Shift(Key("ArrowUp")), "\0H"s, true},
  };
  Check(cases);
}

TEST(MapBrowserKey, CharactersAreTypedInCodePage437) {
  const Case cases[] = {
      {Key("a", "KeyA"), "a", true},
      {Shift(Key("F", "KeyF")), "F", true},
      {Key("5", "Numpad5"), "5", true},
      {Key(" ", "Space"), " ", true},
      {Key("<", "IntlBackslash"), "<", true},
      {Key("\u00f1", "Semicolon"), "\xA4", true},  // ñ
      {Key("\u00f3"), "\xA2", true},               // ó, composed after a dead key
      {Key("\u00b5"), "\xE6", true},               // µ
      {AltGraph(Key("@", "Digit2")), "@", true},   // AltGr on a layout that reports Ctrl+Alt
      // Nothing for what code page 437 lacks, or what is not one character.
      {Key("\u20ac", "KeyE"), "", false},
      {Key("Dead", "BracketLeft"), "", false},
      {Key("Unidentified"), "", false},
      {Key("Shift", "ShiftLeft"), "", false},
      {Key("CapsLock"), "", false},
      {Key(""), "", false},
  };
  Check(cases);
}

TEST(MapBrowserKey, CtrlAndAltLettersReachTheProgramButTheBrowserKeepsThem) {
  const Case cases[] = {
      {Ctrl(Key("a", "KeyA")), "\x01", false},
      {Ctrl(Key("w", "KeyW")), "\x17", false},
      {Ctrl(Shift(Key("I", "KeyI"))), "\x09", false},
      {Ctrl(Key("\u0441", "KeyC")), "\x03", false},  // Cyrillic es, the C key's place
      {Alt(Key("x", "KeyX")), "\0-"s, false},
      {Alt(Key("f", "KeyF")), "\0!"s, false},
      // Ctrl or Alt with anything else is the browser's alone.
      {Ctrl(Key("1", "Digit1")), "", false},
      {Ctrl(Alt(Key("a", "KeyA"))), "", false},
  };
  Check(cases);
}

TEST(MapBrowserKey, TheBrowsersOwnShortcutsStayItsOwn) {
  const Case cases[] = {
      {Key("F11"), "", false},              // full screen
      {Alt(Key("Enter")), "", false},       // full screen, where the browser has it
      {Shift(Key("Tab")), "", false},       // the focus leaves the picture
      {Ctrl(Key("Tab")), "", false},        // the next tab
      {Ctrl(Key("PageDown")), "", false},   // the next tab
      {Alt(Key("ArrowLeft")), "", false},   // back
      {Ctrl(Key("F5")), "", false},         // reload
      {Meta(Key("a", "KeyA")), "", false},  // Meta with anything
      {Meta(Key("ArrowUp")), "", false},
  };
  Check(cases);
}

// PrintScreen saves the picture on its release, which every browser that sees the key delivers;
// its press, and every other release, do nothing.
TEST(MapBrowserKey, PrintScreenSavesWhenReleased) {
  const auto released = [](BrowserKey event) {
    event.released = true;
    return event;
  };
  struct SaveCase {
    BrowserKey event;
    bool saves;
  } cases[] = {
      {released(Key("PrintScreen", "PrintScreen")), true},
      {released(Shift(Key("PrintScreen", "PrintScreen"))), true},
      {Key("PrintScreen", "PrintScreen"), false},
      {released(Key("a", "KeyA")), false},
      {released(Key("F1", "F1")), false},
      {released(Key("Escape", "Escape")), false},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(std::string(c.event.key) + (c.event.released ? " released" : " pressed"));
    const frontends::PageKey mapped = MapBrowserKey(c.event);
    EXPECT_EQ(mapped.save_screen, c.saves);
    EXPECT_EQ(mapped.key, "");
    EXPECT_FALSE(mapped.prevent_default);
  }
}

}  // namespace
