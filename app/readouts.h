#pragma once

namespace app {

// The text cells of a readout on the panel: row 12, from `first` to `last` column. A worksheet
// or a practice hides exactly these to keep the signal's values from the student.
struct ReadoutCells {
  int row;
  int first;
  int last;
};
inline constexpr ReadoutCells kFrequencyCells{12, 71, 79};
inline constexpr ReadoutCells kAmplitudeCells{12, 2, 9};

// Prints FrequencyHz at row 12, columns 71 to 79: "######" Hz below 1000, "###.#" KHz from 1000.
void ShowFrequency();

// Prints AmplitudeVpp at row 12, columns 2 to 9: "####" Vpp from 1, "###" mVpp below 1.
void ShowAmplitude();

// Describes the four settings in words for the front-ends (display::DescribeScreen), each as the
// panel shows it: sensitivity and time base as their labels, frequency and amplitude as their
// readouts. Draws nothing. The sensitivity and the time base come first, each setting joined to
// the next by "; ", so that the words without the signal's values are the first two parts.
void DescribeSettings();

}  // namespace app
