#pragma once

// The instrument's whole state: single-precision numbers, the last key string and the four range
// tables. Every procedure of the instrument reads and writes these by name.

#include <array>
#include <string>

namespace app {

inline constexpr int kVoltSteps = 12;
inline constexpr int kTimeSteps = 18;

extern float Pi;
extern float AmplitudeVpp;    // volts peak to peak, 0 < value <= 150
extern float VoltsPerDiv;     // always VoltValue[VoltIdx]
extern float Cycles;          // signal periods across the 10 divisions
extern float FrequencyHz;     // 1 <= value <= 200000
extern float SecondsPerDiv;   // always TimeValue[TimeIdx]
extern float TimeIdx;         // whole number 0..17
extern float VoltIdx;         // whole number 0..11
extern std::string KeyCode;   // the last key string read
extern float TypedFrequency;  // the number last typed for F
extern float TypedAmplitude;  // the number last typed for T

// Labels are code page 437 strings of exactly 6 characters; a higher index is a finer setting.
extern std::array<std::string, kVoltSteps> VoltLabel;
extern std::array<float, kVoltSteps> VoltValue;
extern std::array<std::string, kTimeSteps> TimeLabel;
extern std::array<float, kTimeSteps> TimeValue;

// Start-up, steps 1 and 2: the initial values, then the four tables in index order.
void SetInitialState();
void FillRangeTables();

// A table element is selected by the index rounded to the nearest whole number.
int TableIndex(float index);

}  // namespace app
