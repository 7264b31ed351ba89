#pragma once

#include <SDL.h>

#include <cstddef>
#include <deque>
#include <string>

namespace display {

// What one keyboard event of the window means.
struct WindowKey {
  enum class Action {
    kNone,              // nothing for the program
    kKey,               // `keys` holds key strings for the program
    kToggleFullscreen,  // Alt+Enter or F11: the window's own, never the program's
    kPrintScreen,       // save the screen as a picture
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
  bool press_taken_ = false;
};

// The keys waiting until the program reads them. Full, it drops the newest key, as the
// keyboard buffer of a PC did. A picture of the screen asked for behind waiting keys waits in
// line with them (it is not a key and takes no room), so that it shows what those keys did.
class KeyBuffer {
 public:
  static constexpr std::size_t kCapacity = 15;

  void Push(std::string key) {
    if (keys_ < kCapacity) {
      entries_.push_back(std::move(key));
      ++keys_;
    }
  }
  void PushScreenshot() { entries_.emplace_back(); }
  bool empty() const { return entries_.empty(); }
  // The next entry: a key string, or empty for a picture of the screen.
  std::string Pop() {
    std::string entry = std::move(entries_.front());
    entries_.pop_front();
    if (!entry.empty()) --keys_;
    return entry;
  }
  bool HasScreenshot() const {
    for (const std::string& entry : entries_) {
      if (entry.empty()) return true;
    }
    return false;
  }
  void Clear() {
    entries_.clear();
    keys_ = 0;
  }

 private:
  std::deque<std::string> entries_;
  std::size_t keys_ = 0;
};

}  // namespace display
