#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "display/result.h"

namespace frontends {

// A number of a practice, exactly mantissa x 10^exponent: the decimal that is typed into F or T.
struct PracticeNumber {
  int mantissa = 0;  // 0 to 9999
  int exponent = 0;  // -8 to 7
  bool operator==(const PracticeNumber&) const = default;
};

// A measurement practice: a signal set on the instrument with F and T, hidden from the student,
// who measures it off the graticule; the tolerance the answers are judged with; the settings the
// instrument starts at, where given. Both numbers zero: the signal is drawn at random
// (DrawPractice) each time the practice is loaded.
struct Practice {
  PracticeNumber frequency;   // hertz, 1 to 200000
  PracticeNumber amplitude;   // volts peak to peak, above 0 and at most 150
  int tolerance_percent = 5;  // 1 to 20
  int volt_idx = -1;          // the starting VoltIdx, 0 to 11; -1 where not given
  int time_idx = -1;          // the starting TimeIdx, 0 to 17; -1 where not given
  bool operator==(const Practice&) const = default;

  bool random() const {
    return frequency.mantissa == 0 && frequency.exponent == 0 && amplitude.mantissa == 0 &&
           amplitude.exponent == 0;
  }
};

// The practice of a link's `practica` parameter: a code of EncodePractice, or "azar" (in any
// case) for a signal drawn at random with a tolerance of 5 % and no starting settings. Fails,
// the message naming "?practica=" and saying what a student can do about it, when the code is not
// one: a character outside its alphabet, too short or too long, a wrong checksum (each most
// likely a link copied badly), a version this page does not know, a field out of its range.
display::Result<Practice> DecodePractice(std::string_view code);

// The code of a practice whose every field is in its range: 16 characters of URL-safe base64.
std::string EncodePractice(const Practice& practice);

// A practice from the values of the teacher's form (frequency and amplitude both 0: drawn at
// random; an index -1: not given). Each value must be in its range and a number has at most four
// significant digits, from 10^-8 to 9999 x 10^7; a frequency or an amplitude is taken as the
// decimal whose nearest double it is (so 0.15 is 15 x 10^-2). Fails with why, in Spanish.
display::Result<Practice> MakePractice(double frequency_hz, double amplitude_vpp,
                                       int tolerance_percent, int volt_idx, int time_idx);

// A random practice with its signal drawn from `seed`: frequency and amplitude log-uniform over
// the ranges that the instrument shows so that they can be measured (1 Hz to 100 kHz, 10 mV to
// 150 Vpp), each to two significant digits. A practice whose signal is given stays as it is.
Practice DrawPractice(Practice practice, std::uint32_t seed);

// The decimal of a number written plainly, without an exponent: "2500", "0.015".
std::string DecimalText(PracticeNumber number);

// The keys that set a practice's signal up, typed before any other: those of the script of F, the
// frequency, <Enter>, T, the amplitude, <Enter>, then the arrows that take VoltIdx and TimeIdx
// from their initial values to the starting settings, where given. The signal must not be random.
std::deque<std::string> PracticeKeys(const Practice& practice);

// Of the screen's words, those a practice lets the student hear: the instrument's description
// without the signal's values. It gives the sensitivity and the time base first, joined to the
// rest by "; " (app::DescribeSettings).
std::string_view WordsWithoutSignal(std::string_view words);

// Which quantity an answer measures; the page names them 0 and 1.
enum class Measured { kFrequency = 0, kAmplitude = 1 };

// An answer judged against the value the instrument holds once the practice's decimal was typed
// (the float InputNumber reads from it), within the tolerance, its edges included, in double:
// -1 too low, 0 right, 1 too high. A NaN is never right (-1).
int JudgeAnswer(const Practice& practice, Measured quantity, double answer);

}  // namespace frontends
