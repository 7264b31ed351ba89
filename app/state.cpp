/*
 * Holds the globals the instrument's procedures share and gives them their start values. Moving an
 * index does not update VoltsPerDiv or SecondsPerDiv; whoever moves it must copy the table entry
 * too.
 */
#include "app/state.h"

#include <cmath>

namespace app {

float Pi;
float AmplitudeVpp;
float VoltsPerDiv;
float Cycles;
float FrequencyHz;
float SecondsPerDiv;
float TimeIdx;
float VoltIdx;
std::string KeyCode;
float TypedFrequency;
float TypedAmplitude;

std::array<std::string, kVoltSteps> VoltLabel;
std::array<float, kVoltSteps> VoltValue;
std::array<std::string, kTimeSteps> TimeLabel;
std::array<float, kTimeSteps> TimeValue;

void SetInitialState() {
  Pi = 3.141592653589f;
  // These indices must agree with the values set below, as the tables are not read here:
  // TimeValue[11] is 0.0001 and VoltValue[6] is 0.2.
  TimeIdx = 11;
  VoltIdx = 6;
  AmplitudeVpp = 1;
  VoltsPerDiv = 0.2f;
  FrequencyHz = 1000;
  SecondsPerDiv = 0.0001f;
  // Zero makes DrawTrace stop after the graticule until ComputeCycles has run.
  Cycles = 0;
  KeyCode.clear();
  TypedFrequency = 0;
  TypedAmplitude = 0;
}

void FillRangeTables() {
  // "\xE6" is the micro sign of code page 437.
  VoltLabel = {"  20 V", "  10 V", "   5 V", "   2 V", "   1 V", "500 mV",
               "200 mV", "100 mV", " 50 mV", " 20 mV", " 10 mV", "  5 mV"};
  VoltValue = {20, 10, 5, 2, 1, 0.5f, 0.2f, 0.1f, 0.05f, 0.02f, 0.01f, 0.005f};
  TimeLabel = {"500 ms",    "200 ms",    "100 ms",    " 50 ms",    " 20 ms",    " 10 ms",
               "  5 ms",    "  2 ms",    "  1 ms",    "500 \xE6s", "200 \xE6s", "100 \xE6s",
               " 50 \xE6s", " 20 \xE6s", " 10 \xE6s", "  5 \xE6s", "500 ns",    "200 ns"};
  TimeValue = {0.5f,     0.2f,     0.1f,     0.05f,     0.02f,      0.01f,
               0.005f,   0.002f,   0.001f,   0.0005f,   0.0002f,    0.0001f,
               0.00005f, 0.00002f, 0.00001f, 0.000005f, 0.0000005f, 0.0000002f};
}

// Checks no bounds, so the index must already be clamped to its table.
int TableIndex(float index) { return static_cast<int>(std::nearbyint(index)); }

}  // namespace app
