#pragma once

#include <cstddef>
#include <deque>
#include <functional>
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

  // Shows the screen as it stands and saves it as a picture.
  using TakePicture = std::function<void()>;

  void Push(std::string key);
  // A picture asked for now: false when no key waits, and it is to be taken at once; else it
  // waits in line behind the keys.
  bool QueuePicture();
  bool empty() const { return entries_.empty(); }

  // The next key; each picture in line before it is taken on the way. Empty when no key waits.
  std::string NextKey(const TakePicture& take);

  // The program has ended and reads no more: a picture asked for behind the keys still waiting
  // shows the screen it ended on; the keys are dropped.
  void Finish(const TakePicture& take);

 private:
  std::deque<KeyStep> entries_;
  std::size_t keys_ = 0;  // the entries that are keys
};

}  // namespace display
