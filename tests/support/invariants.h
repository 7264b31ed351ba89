#pragma once

// The instrument's invariants, checked while a session runs: by the bad-input tests and by the
// whole-program fuzzer.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "app/state.h"
#include "app/trace.h"
#include "display/services.h"
#include "tests/support/scripted_headless.h"

namespace testing_support {

// The ScreenArea in screen pixels, both corners included.
inline constexpr int kAreaLeft = 120, kAreaTop = 80, kAreaRight = 520, kAreaBottom = 400;

// The first invariant of the state that does not hold, or empty.
inline std::string BrokenStateInvariant() {
  auto whole_in = [](float index, int last) {
    return index == std::nearbyint(index) && index >= 0 && index <= static_cast<float>(last);
  };
  if (!whole_in(app::VoltIdx, app::kVoltSteps - 1))
    return "VoltIdx " + std::to_string(app::VoltIdx);
  if (!whole_in(app::TimeIdx, app::kTimeSteps - 1))
    return "TimeIdx " + std::to_string(app::TimeIdx);
  if (app::VoltsPerDiv != app::VoltValue[app::TableIndex(app::VoltIdx)]) {
    return "VoltsPerDiv is not VoltValue[VoltIdx]";
  }
  if (app::SecondsPerDiv != app::TimeValue[app::TableIndex(app::TimeIdx)]) {
    return "SecondsPerDiv is not TimeValue[TimeIdx]";
  }
  if (!(app::FrequencyHz >= 1 && app::FrequencyHz <= 200000)) {
    return "FrequencyHz " + std::to_string(app::FrequencyHz);
  }
  if (!(app::AmplitudeVpp > 0 && app::AmplitudeVpp <= 150)) {
    return "AmplitudeVpp " + std::to_string(app::AmplitudeVpp);
  }
  // The number of periods always follows the frequency and the time base.
  const float cycles = app::Cycles;
  app::ComputeCycles();
  const bool follows = app::Cycles == cycles;
  app::Cycles = cycles;
  if (!follows) return "Cycles does not follow FrequencyHz and SecondsPerDiv";
  return "";
}

// The screen checks look at every pixel each time a key is read; compiled for fuzzing, they are
// left out of the coverage that steers the fuzzer (and so never inlined), which they would only
// slow down.
#if defined(__clang__)
#define OSC_UNCOVERED __attribute__((no_sanitize("coverage"), noinline))
#else
#define OSC_UNCOVERED
#endif

// Every pixel holds a colour 0..15.
OSC_UNCOVERED inline bool AllColours(const display::Surface& surface) {
  std::uint64_t bits = 0;
  const std::uint8_t* pixels = surface.data();
  for (int i = 0; i < display::Surface::kWidth * display::Surface::kHeight; i += 8) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, pixels + i, 8);
    bits |= eight;
  }
  return (bits & 0xF0F0F0F0F0F0F0F0) == 0;
}

// The two surfaces are the same outside the rectangle from (left, top) to (right, bottom).
OSC_UNCOVERED inline bool SameOutside(const display::Surface& a, const display::Surface& b,
                                      int left, int top, int right, int bottom) {
  constexpr int kWidth = display::Surface::kWidth;
  for (int y = 0; y < display::Surface::kHeight; ++y) {
    const std::uint8_t* p = a.data() + y * kWidth;
    const std::uint8_t* q = b.data() + y * kWidth;
    if (y < top || y > bottom) {
      if (std::memcmp(p, q, kWidth) != 0) return false;
      continue;
    }
    if (left > 0 && std::memcmp(p, q, left) != 0) return false;
    if (right < kWidth - 1 && std::memcmp(p + right + 1, q + right + 1, kWidth - 1 - right) != 0) {
      return false;
    }
  }
  return true;
}

// Draws the trace once more from the state as it stands: false when it painted anything outside
// the ScreenArea. The services are then put back from `saved` as they were, so the session goes on
// as if nothing had happened.
inline bool TraceStaysInArea(display::Services& saved) {
  display::Services& s = display::services();
  const display::GraphicsState& g = s.graphics;
  if (s.screen.mode != display::Mode::kGraphics || g.clip_xmin != kAreaLeft ||
      g.clip_ymin != kAreaTop || g.clip_xmax != kAreaRight || g.clip_ymax != kAreaBottom) {
    return true;
  }
  saved = s;
  app::DrawTrace();
  const bool inside = SameOutside(s.screen.pixels, saved.screen.pixels, kAreaLeft, kAreaTop,
                                  kAreaRight, kAreaBottom);
  s = saved;
  return inside;
}

// The headless front-end with a key script and the invariants checked each time the program reads a
// key, that is after every command; the first one broken is kept. The help program is never
// started: F1 costs no process.
class CheckingFrontend : public ScriptedHeadless {
 public:
  using ScriptedHeadless::ScriptedHeadless;

  std::string ReadKey(const display::Screen& screen) override {
    if (broken_.empty()) {
      broken_ = BrokenStateInvariant();
      if (broken_.empty() && screen.mode == display::Mode::kGraphics) {
        if (!AllColours(screen.pixels)) broken_ = "a pixel beyond colour 15";
        // The trace follows from these three alone; keys typed into an entry change none.
        const Trace trace{app::Cycles, app::VoltsPerDiv, app::AmplitudeVpp};
        if (!(trace == checked_)) {
          checked_ = trace;
          if (!TraceStaysInArea(*saved_)) broken_ = "the trace drawn outside the ScreenArea";
        }
      }
      if (!broken_.empty()) broken_ += " before key " + std::to_string(keys_read_);
    }
    ++keys_read_;
    return ScriptedHeadless::ReadKey(screen);
  }

  display::Status RunCommand(std::string_view, display::Screen&) override {
    ++commands_run_;
    return display::Done{};
  }

  // The first invariant broken, and before which key; empty while all hold.
  const std::string& broken() const { return broken_; }
  int commands_run() const { return commands_run_; }

 private:
  struct Trace {
    float cycles = -1, volts_per_div = 0, amplitude = 0;
    bool operator==(const Trace&) const = default;
  };
  Trace checked_;
  std::unique_ptr<display::Services> saved_ = std::make_unique<display::Services>();
  std::string broken_;
  int keys_read_ = 0;
  int commands_run_ = 0;
};

}  // namespace testing_support
