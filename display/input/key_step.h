#pragma once

#include <string>
#include <variant>

namespace display {

// A picture of the screen asked for among keys: a key script's <Foto>, or the key that saves the
// screen pressed while typed keys wait. It is no key, and the program never sees it: it shows the
// screen once the program has read and acted on the keys before it.
struct PictureRequest {
  bool operator==(const PictureRequest&) const = default;
};

// What comes next of keys handed out in turn: a key string for the program, or a picture.
using KeyStep = std::variant<std::string, PictureRequest>;

inline bool IsPicture(const KeyStep& step) { return std::holds_alternative<PictureRequest>(step); }

}  // namespace display
