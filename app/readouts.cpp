#include "app/readouts.h"

#include <string_view>

#include "app/state.h"
#include "display/display.h"

namespace app {

namespace {

// The number through its picture, one blank, the unit, and the line end that leaves the cursor
// at column 1 of row 13. Nothing is cleared first: both forms of a readout are equally wide.
void PrintReadout(int column, std::string_view picture, float number, std::string_view unit) {
  display::SetCursor(12, column);
  display::PrintFormatted(picture, number);
  display::PrintText(" ");
  display::PrintText(unit);
  display::NewLine();
}

}  // namespace

void ShowFrequency() {
  // The form is chosen on the stored value, so 999.5 Hz still prints in hertz, as "  1000 Hz".
  if (FrequencyHz < 1000) {
    PrintReadout(71, "######", FrequencyHz, "Hz");
  } else {
    PrintReadout(71, "###.#", static_cast<float>(static_cast<double>(FrequencyHz) / 1000), "KHz");
  }
}

void ShowAmplitude() {
  // From about 0.9995 V the millivolts overflow their picture and print "%1000 mVpp", two
  // characters wider; the "pp" stays in columns 10 and 11 until the panel is drawn again.
  if (AmplitudeVpp >= 1) {
    PrintReadout(2, "####", AmplitudeVpp, "Vpp");
  } else {
    PrintReadout(2, "###", static_cast<float>(1000 * static_cast<double>(AmplitudeVpp)), "mVpp");
  }
}

}  // namespace app
