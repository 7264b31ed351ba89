// The whole instrument in-process: any key script, run headless on the virtual clock, with the
// instrument's invariants checked each time it asks for a key.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "app/instrument.h"
#include "app/state.h"
#include "app/trace.h"
#include "display/frontends/headless.h"
#include "display/key_script.h"
#include "display/program.h"
#include "display/services.h"
#include "fuzz/fuzz_support.h"

namespace {

// A session longer than this adds little but time.
constexpr std::size_t kMostKeys = 400;

// The ScreenArea in screen pixels.
constexpr int kAreaLeft = 120, kAreaTop = 80, kAreaRight = 520, kAreaBottom = 400;

bool WholeIn(float index, int last) {
  return index == std::nearbyint(index) && index >= 0 && index <= last;
}

void CheckState() {
  FUZZ_CHECK(WholeIn(app::VoltIdx, app::kVoltSteps - 1));
  FUZZ_CHECK(WholeIn(app::TimeIdx, app::kTimeSteps - 1));
  FUZZ_CHECK(app::VoltsPerDiv == app::VoltValue[app::TableIndex(app::VoltIdx)]);
  FUZZ_CHECK(app::SecondsPerDiv == app::TimeValue[app::TableIndex(app::TimeIdx)]);
  FUZZ_CHECK(app::FrequencyHz >= 1 && app::FrequencyHz <= 200000);
  FUZZ_CHECK(app::AmplitudeVpp > 0 && app::AmplitudeVpp <= 150);
  // The number of periods always follows the frequency and the time base.
  const float cycles = app::Cycles;
  app::ComputeCycles();
  FUZZ_CHECK(app::Cycles == cycles);
}

// Draws the trace once more from the state as it stands and checks that it painted nothing
// outside the ScreenArea; then puts the services back as they were, so that the session goes on
// undisturbed.
void CheckTrace() {
  display::Services& s = display::services();
  const display::GraphicsState& g = s.graphics;
  if (g.clip_xmin != kAreaLeft || g.clip_ymin != kAreaTop || g.clip_xmax != kAreaRight ||
      g.clip_ymax != kAreaBottom) {
    return;
  }
  const auto saved = std::make_unique<display::Services>(s);
  app::DrawTrace();
  FUZZ_CHECK(fuzz::SameOutside(s.screen.pixels, saved->screen.pixels, kAreaLeft, kAreaTop,
                               kAreaRight, kAreaBottom));
  s = *saved;
}

// The headless front-end with the checks before every key, and a help program that is never
// started: F1 costs no process.
class CheckingFrontend : public display::HeadlessFrontend {
 public:
  using HeadlessFrontend::HeadlessFrontend;

  std::string ReadKey(const display::Screen& screen) override {
    CheckState();
    if (screen.mode == display::Mode::kGraphics) {
      FUZZ_CHECK(fuzz::AllColours(screen.pixels));
      CheckTrace();
    }
    return HeadlessFrontend::ReadKey(screen);
  }

  int RunCommand(std::string_view, display::Screen&) override { return 0; }
};

// The input as a key script; where it is not one, the offending byte is typed as a key of its
// own, so that every input is a session.
std::deque<std::string> Keys(std::string_view script) {
  std::deque<std::string> keys;
  while (!script.empty() && keys.size() < kMostKeys) {
    display::KeyScriptError error;
    std::optional<std::deque<std::string>> parsed = display::ParseKeyScript(script, error);
    std::size_t used = script.size();
    if (!parsed) {
      used = error.offset;
      parsed = display::ParseKeyScript(script.substr(0, used), error);
      FUZZ_CHECK(parsed.has_value());
      parsed->emplace_back(1, script[used++]);
    }
    keys.insert(keys.end(), parsed->begin(), parsed->end());
    script.remove_prefix(used);
  }
  if (keys.size() > kMostKeys) keys.resize(kMostKeys);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckingFrontend frontend(Keys({reinterpret_cast<const char*>(data), size}));
  const display::Outcome outcome = display::RunProgram(frontend, app::RunInstrument);
  // The instrument's calls are all within the services' rules.
  if (outcome.ending == display::Ending::kFatalError) {
    std::fprintf(stderr, "fatal error %d\n", outcome.error);
    std::abort();
  }
  CheckState();
  return 0;
}
