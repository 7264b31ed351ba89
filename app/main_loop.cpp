#include "app/main_loop.h"

#include <string>
#include <string_view>

#include "app/exit_notice.h"
#include "app/front_panel.h"
#include "app/graticule.h"
#include "app/instrument.h"
#include "app/readouts.h"
#include "app/state.h"
#include "app/trace.h"
#include "display/display.h"

namespace app {

namespace {

using display::KeyString;
using display::NamedKey;

// The named keys that have a command.
constexpr std::string_view kEscKey = KeyString(NamedKey::kEsc);
constexpr std::string_view kRightKey = KeyString(NamedKey::kRight);
constexpr std::string_view kLeftKey = KeyString(NamedKey::kLeft);
constexpr std::string_view kUpKey = KeyString(NamedKey::kUp);
constexpr std::string_view kDownKey = KeyString(NamedKey::kDown);
constexpr std::string_view kF1Key = KeyString(NamedKey::kF1);

constexpr int kLastTimeIdx = kTimeSteps - 1;
constexpr int kLastVoltIdx = kVoltSteps - 1;

// The indices are single-precision numbers like the rest of the state; they only ever hold whole
// numbers, so these sums are exact.
float Step(float index, int by) { return static_cast<float>(static_cast<double>(index) + by); }

// The time-base label stands at column 74 of row 6, the sensitivity label at column 2; every
// label is 6 characters wide and covers the one before it.
void PutTimeLabel() { PutLabel(74, 6, TimeLabel[TableIndex(TimeIdx)], 7, 0); }
void PutVoltLabel() { PutLabel(2, 6, VoltLabel[TableIndex(VoltIdx)], 7, 0); }

void NewTimeBase() {
  PutTimeLabel();
  SecondsPerDiv = TimeValue[TableIndex(TimeIdx)];
  ComputeCycles();
  DrawTrace();
}

// The number of periods does not depend on the sensitivity: no ComputeCycles.
void NewSensitivity() {
  PutVoltLabel();
  VoltsPerDiv = VoltValue[TableIndex(VoltIdx)];
  DrawTrace();
}

// The prompt and the entry stand inside the screen area, near its top left corner; the trace
// redrawn at the end of the command paints over them.
void EnterFrequency() {
  display::SetCursor(7, 17);
  TypedFrequency = display::InputNumber("Frecuencia: ");
  // Written so that a NaN, for which every comparison is false, is dropped like any other
  // number out of range.
  if (TypedFrequency >= 1 && TypedFrequency <= 200000) {
    FrequencyHz = TypedFrequency;
    ComputeCycles();
  }
  ShowFrequency();
  DrawTrace();
}

void EnterAmplitude() {
  display::SetCursor(7, 17);
  TypedAmplitude = display::InputNumber("Tensi\xA2n: ");
  if (TypedAmplitude > 0 && TypedAmplitude <= 150) AmplitudeVpp = TypedAmplitude;
  ShowAmplitude();
  DrawTrace();
}

// The help program runs on the text screen. Whatever it or the command interpreter shows, the
// whole graphics screen is then rebuilt from the state: the panel prints the initial settings,
// so both labels and both readouts are printed again over them.
void RunHelp() {
  display::SetTextMode();
  display::RunCommand("AYUDA");
  DrawFrontPanel();
  SetScreenArea();
  DrawGraticule();
  PutTimeLabel();
  PutVoltLabel();
  ShowFrequency();
  ShowAmplitude();
  DrawTrace();
}

}  // namespace

void WaitKey() {
  do {
    KeyCode = display::ReadKey();
  } while (KeyCode.empty());
}

void MainLoop() {
  for (;;) {
    // The settings in words for the front-ends, as they stand while the program waits.
    DescribeSettings();
    WaitKey();
    // An arrow at the end of its table leaves the index where it is but still runs every step.
    if (KeyCode == kEscKey) {
      ShowExitNotice();
    } else if (KeyCode == kRightKey) {
      TimeIdx = Step(TimeIdx, 1);
      if (TimeIdx > kLastTimeIdx) TimeIdx = kLastTimeIdx;
      NewTimeBase();
    } else if (KeyCode == kLeftKey) {
      TimeIdx = Step(TimeIdx, -1);
      if (TimeIdx < 0) TimeIdx = 0;
      NewTimeBase();
    } else if (KeyCode == kUpKey) {
      VoltIdx = Step(VoltIdx, 1);
      if (VoltIdx > kLastVoltIdx) VoltIdx = kLastVoltIdx;
      NewSensitivity();
    } else if (KeyCode == kDownKey) {
      VoltIdx = Step(VoltIdx, -1);
      if (VoltIdx < 0) VoltIdx = 0;
      NewSensitivity();
    } else if (KeyCode == "F" || KeyCode == "f") {
      EnterFrequency();
    } else if (KeyCode == "T" || KeyCode == "t") {
      EnterAmplitude();
    } else if (KeyCode == kF1Key) {
      RunHelp();
    }
    // Any other key string has no command: nothing is drawn.
  }
}

}  // namespace app
