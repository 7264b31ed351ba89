/*
 * Holds keys and picture requests in one queue, which keeps their order, and counts the keys
 * separately.
 */
#include "display/input/key_buffer.h"

#include <algorithm>
#include <utility>

namespace display {

void KeyBuffer::Push(std::string key) {
  if (keys_ == kCapacity) return;
  entries_.emplace_back(std::move(key));
  ++keys_;
}

bool KeyBuffer::QueuePicture() {
  if (entries_.empty()) return false;
  entries_.emplace_back(PictureRequest{});
  return true;
}

std::optional<std::string> KeyBuffer::PopStep() {
  // The queue must not be empty here; NextKey checks before each call.
  KeyStep entry = std::move(entries_.front());
  entries_.pop_front();
  std::string* key = std::get_if<std::string>(&entry);
  if (key == nullptr) return std::nullopt;
  --keys_;
  return std::move(*key);
}

bool KeyBuffer::Finish() {
  const bool picture = std::any_of(entries_.begin(), entries_.end(), IsPicture);
  entries_.clear();
  // A stale count would make Push drop keys too early.
  keys_ = 0;
  return picture;
}

}  // namespace display
