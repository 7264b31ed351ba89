#pragma once

namespace app {

// Prints FrequencyHz at row 12, columns 71 to 79: "######" Hz below 1000, "###.#" KHz from 1000.
void ShowFrequency();

// Prints AmplitudeVpp at row 12, columns 2 to 9: "####" Vpp from 1, "###" mVpp below 1.
void ShowAmplitude();

// Describes the four settings in words for the front-ends (display::DescribeScreen), each as the
// panel shows it: sensitivity and time base as their labels, frequency and amplitude as their
// readouts. Draws nothing.
void DescribeSettings();

}  // namespace app
