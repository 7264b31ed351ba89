#pragma once

#include <string>
#include <string_view>

namespace frontends {

// One keydown or keyup event of the page, as the browser reports it.
struct BrowserKey {
  std::string_view key;   // KeyboardEvent.key: "ArrowUp", "F1", "a", "ñ", "Dead"...
  std::string_view code;  // KeyboardEvent.code, the key's place: "KeyA", "Numpad8"...
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool meta = false;
  bool alt_graph = false;  // getModifierState("AltGraph"): Ctrl and Alt then only type characters
  bool released = false;   // keyup
};

// What the instrument makes of a key event.
struct PageKey {
  std::string key;               // the key string for the program; empty: none
  bool prevent_default = false;  // the browser's own action for the key is cancelled
  bool save_screen = false;      // the picture on the canvas is saved
};

// The key table of the page. The named keys (the arrows, Home, End, PgUp, PgDn, Ins, Del, F1 to
// F10 and F12, Esc, Enter, Backspace, Tab) and the printable characters, mapped to code page 437,
// are the instrument's: the program gets their key string and the browser does nothing with them
// (F1 opens no browser help, Space scrolls nothing). Ctrl or Alt with a letter gives the program
// its key string as in the native front-ends, but the browser's own action stays, since nearly
// every such key is a browser shortcut (Ctrl+W, Ctrl+T, Ctrl+L, Ctrl+R, Alt+F...). Everything
// else is the browser's alone: F11 and Alt+Enter (full screen), Shift+Tab (the focus leaves the
// picture), the named keys with Ctrl, Alt or Meta (Ctrl+Tab, Ctrl+PgDn, Alt+Left...), Meta with
// anything, and characters code page 437 cannot show. A key held down repeats like any other.
// PrintScreen saves the picture when it is released: some systems deliver no keydown for it,
// and none delivers the keyup alone. Any other release means nothing.
PageKey MapBrowserKey(const BrowserKey& event);

}  // namespace frontends
