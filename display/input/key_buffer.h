#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <variant>

namespace display {

// A picture of the screen, asked for while keys wait: it is taken once the program has read
// and acted on them.
struct ScreenshotRequest {};

// The keys waiting until the program reads them. Full, it drops the newest key, as the
// keyboard buffer of a PC did. A picture of the screen asked for behind waiting keys waits in
// line with them (it is not a key and takes no room), so that it shows what those keys did.
class KeyBuffer {
 public:
  static constexpr std::size_t kCapacity = 15;

  // One thing in line: a key string or a picture of the screen.
  using Entry = std::variant<std::string, ScreenshotRequest>;

  void Push(std::string key);
  void PushScreenshot();
  bool empty() const { return entries_.empty(); }
  // The next entry; the buffer is not empty.
  Entry Pop();
  bool HasScreenshot() const;
  void Clear();

 private:
  std::deque<Entry> entries_;
  std::size_t keys_ = 0;  // the entries that are keys
};

}  // namespace display
