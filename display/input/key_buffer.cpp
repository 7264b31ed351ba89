#include "display/input/key_buffer.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace display {

void KeyBuffer::Push(std::string key) {
  if (keys_ == kCapacity) return;
  entries_.emplace_back(std::move(key));
  ++keys_;
}

void KeyBuffer::PushScreenshot() { entries_.emplace_back(ScreenshotRequest{}); }

KeyBuffer::Entry KeyBuffer::Pop() {
  assert(!entries_.empty());
  Entry entry = std::move(entries_.front());
  entries_.pop_front();
  if (std::holds_alternative<std::string>(entry)) --keys_;
  return entry;
}

bool KeyBuffer::HasScreenshot() const {
  return std::any_of(entries_.begin(), entries_.end(), [](const Entry& entry) {
    return std::holds_alternative<ScreenshotRequest>(entry);
  });
}

void KeyBuffer::Clear() {
  entries_.clear();
  keys_ = 0;
}

}  // namespace display
