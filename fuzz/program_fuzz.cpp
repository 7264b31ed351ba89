// The whole instrument in-process: any key script, run headless on the virtual clock, with the
// instrument's invariants checked after every command.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <variant>

#include "app/instrument.h"
#include "display/input/key_script.h"
#include "display/program.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/invariants.h"

namespace {

// A session longer than this adds little but time.
constexpr std::size_t kMostKeys = 400;

// The input as a key script; where it is not one, the offending byte is typed as a key of its
// own, so that every input is a session. A <Foto> counts as a step but saves nothing here.
std::deque<std::string> Keys(std::string_view script) {
  std::deque<display::KeyStep> steps;
  while (!script.empty() && steps.size() < kMostKeys) {
    auto parsed = display::ParseKeyScript(script);
    std::size_t used = script.size();
    if (!parsed) {
      used = parsed.failure().offset;
      parsed = display::ParseKeyScript(script.substr(0, used));
      FUZZ_CHECK(parsed.ok());
      parsed->emplace_back(std::string(1, script[used++]));
    }
    steps.insert(steps.end(), parsed->begin(), parsed->end());
    script.remove_prefix(used);
  }
  if (steps.size() > kMostKeys) steps.resize(kMostKeys);
  std::deque<std::string> keys;
  for (display::KeyStep& step : steps) {
    if (std::string* key = std::get_if<std::string>(&step)) keys.push_back(std::move(*key));
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testing_support::CheckingFrontend frontend(Keys({reinterpret_cast<const char*>(data), size}));
  const display::Outcome outcome = display::RunProgram(frontend, app::RunInstrument);
  if (!frontend.broken().empty()) std::fprintf(stderr, "%s\n", frontend.broken().c_str());
  FUZZ_CHECK(frontend.broken().empty());
  // The instrument's calls are all within the services' rules.
  FUZZ_CHECK(outcome.ending != display::Ending::kFatalError);
  FUZZ_CHECK(testing_support::BrokenStateInvariant().empty());
  return 0;
}
