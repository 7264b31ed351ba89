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

std::string KeyBuffer::NextKey(const TakePicture& take) {
  while (!entries_.empty()) {
    KeyStep entry = std::move(entries_.front());
    entries_.pop_front();
    if (std::string* key = std::get_if<std::string>(&entry)) {
      --keys_;
      return std::move(*key);
    }
    // The keys typed before the picture was asked for have all been read and acted on.
    take();
  }
  return {};
}

void KeyBuffer::Finish(const TakePicture& take) {
  const bool picture = std::any_of(entries_.begin(), entries_.end(), IsPicture);
  entries_.clear();
  keys_ = 0;
  if (picture) take();
}

}  // namespace display
