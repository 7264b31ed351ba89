#pragma once

#include <SDL.h>

#include <deque>
#include <string>

namespace frontends {

// What one keyboard event of the window means.
struct WindowKey {
  enum class Action {
    kNone,              // nothing for the program
    kKey,               // `keys` holds key strings for the program
    kToggleFullscreen,  // Alt+Enter or F11: the window's own, never the program's
    kPrintScreen,       // PrintScreen or Ctrl+S: save the screen as a picture, never the program's
  };
  Action action = Action::kNone;
  std::deque<std::string> keys;
};

// Turns the window's keyboard events into the program's key strings. Special keys come from
// key presses (by scancode, so that the keypad follows NumLock), printable characters from text
// input mapped to code page 437. A press taken as a key (Ctrl or Alt with a letter) may be
// followed by text input for the same press; that text is dropped, so no key comes twice.
class KeyMapper {
 public:
  WindowKey Map(const SDL_Event& event);

 private:
  WindowKey MapText(const SDL_TextInputEvent& input);
  WindowKey MapPress(const SDL_KeyboardEvent& press);

  bool press_taken_ = false;
};

}  // namespace frontends
