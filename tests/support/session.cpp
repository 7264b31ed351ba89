/*
 * Runs the instrument from start to end on a headless front-end that types the given keys.
 */
#include "tests/support/session.h"

#include <utility>

#include "app/instrument.h"
#include "tests/support/scripted_headless.h"

namespace testing_support {

display::Outcome RunSession(std::deque<std::string> keys) {
  ScriptedHeadless frontend(std::move(keys));
  return display::RunProgram(frontend, app::RunInstrument);
}

}  // namespace testing_support
