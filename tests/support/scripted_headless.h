#pragma once

// A headless front-end with a key script typed into it, as `--headless --keys` runs one: the
// front-end and the decorator over it, owned together.

#include <deque>
#include <iterator>
#include <string>

#include "frontends/headless/headless.h"
#include "frontends/scripted_keys.h"

namespace testing_support {

// Made before the decorator that types into it, as a base listed first.
struct OwnsHeadless {
  frontends::HeadlessFrontend headless;
};

class ScriptedHeadless : private OwnsHeadless, public frontends::ScriptedKeys {
 public:
  explicit ScriptedHeadless(std::deque<std::string> keys = {})
      : ScriptedKeys(headless, std::deque<display::KeyStep>(std::make_move_iterator(keys.begin()),
                                                            std::make_move_iterator(keys.end()))) {}
};

}  // namespace testing_support
