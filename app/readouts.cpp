#include "app/readouts.h"

#include <string>
#include <string_view>

#include "app/state.h"
#include "display/display.h"

namespace app {

namespace {

// A readout: the number through its picture, one blank and the unit.
struct Readout {
  std::string_view picture;
  float number;
  std::string_view unit;
};

// The form is chosen on the stored value, so 999.5 Hz still prints in hertz, as "  1000 Hz".
Readout FrequencyReadout() {
  if (FrequencyHz < 1000) return {"######", FrequencyHz, "Hz"};
  return {"###.#", static_cast<float>(static_cast<double>(FrequencyHz) / 1000), "KHz"};
}

// From about 0.9995 V the millivolts overflow their picture and print "%1000 mVpp", two
// characters wider; the "pp" stays in columns 10 and 11 until the panel is drawn again.
Readout AmplitudeReadout() {
  if (AmplitudeVpp >= 1) return {"####", AmplitudeVpp, "Vpp"};
  return {"###", static_cast<float>(1000 * static_cast<double>(AmplitudeVpp)), "mVpp"};
}

// The readout in its cells, and the line end that leaves the cursor at column 1 of the next row.
// Nothing is cleared first: both forms of a readout are equally wide.
void PrintReadout(const ReadoutCells& cells, const Readout& readout) {
  display::SetCursor(cells.row, cells.first);
  display::PrintFormatted(readout.picture, readout.number);
  display::PrintText(" ");
  display::PrintText(readout.unit);
  display::NewLine();
}

// A label or a readout as the panel shows it, without the blanks that align it.
std::string Shown(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return std::string(first == std::string_view::npos ? "" : text.substr(first));
}

std::string Shown(const Readout& readout) {
  return Shown(display::FormattedText(readout.picture, readout.number)) + " " +
         std::string(readout.unit);
}

}  // namespace

void ShowFrequency() { PrintReadout(kFrequencyCells, FrequencyReadout()); }

void ShowAmplitude() { PrintReadout(kAmplitudeCells, AmplitudeReadout()); }

void DescribeSettings() {
  display::DescribeScreen("Sensibilidad " + Shown(VoltLabel[TableIndex(VoltIdx)]) +
                          " por divisi\xA2n; base de tiempos " +
                          Shown(TimeLabel[TableIndex(TimeIdx)]) + " por divisi\xA2n; frecuencia " +
                          Shown(FrequencyReadout()) + "; tensi\xA2n " + Shown(AmplitudeReadout()));
}

}  // namespace app
