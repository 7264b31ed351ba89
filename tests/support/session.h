#pragma once

// A whole session of the instrument, headless: what a test runs to see the screens and the
// state a user's keys leave (the library osc_test_session, which links the instrument).

#include <deque>
#include <string>

#include "display/program.h"

namespace testing_support {

// Runs the instrument headless with these key strings and returns how it ended.
display::Outcome RunSession(std::deque<std::string> keys = {});

}  // namespace testing_support
