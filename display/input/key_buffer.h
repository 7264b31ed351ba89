#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "display/input/key_step.h"

namespace display {

// The keys waiting until the program reads them, for a front-end whose keys come from events.
// Full, it drops the newest key, as the keyboard buffer of a PC did. A picture of the screen asked
// for behind waiting keys waits in line with them (it is not a key and takes no room), so that it
// shows what those keys did.
class KeyBuffer {
 public:
  static constexpr std::size_t kCapacity = 15;

  void Push(std::string key);
  // A picture asked for now: false when no key waits, and it is to be taken at once; else it
  // waits in line behind the keys.
  bool QueuePicture();
  bool empty() const { return entries_.empty(); }

  // The next key; each picture in line before it is taken on the way by `take` (which shows the
  // screen as it stands and saves it). Empty when no key waits.
  template <class Take>
  std::string NextKey(Take&& take) {
    while (!entries_.empty()) {
      if (std::optional<std::string> key = PopStep()) return std::move(*key);
      // The keys typed before the picture was asked for have all been read and acted on.
      take();
    }
    return {};
  }

  // The program has ended and reads no more: the keys still waiting are dropped; true when a
  // picture was asked for behind them, which is to show the screen it ended on.
  bool Finish();

 private:
  // The first entry, taken out: its key, or nullopt for a picture.
  std::optional<std::string> PopStep();

  std::deque<KeyStep> entries_;
  std::size_t keys_ = 0;  // the entries that are keys
};

}  // namespace display
