#include "frontends/web/practice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "display/text/number_reader.h"
#include "frontends/web/link.h"

namespace frontends {

using display::Failure;
using display::Result;

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr int kVersion = 1;
// The record: version, frequency (mantissa high and low byte, exponent + 8), amplitude (the
// same), tolerance, VoltIdx + 1, TimeIdx + 1, then the CRC of these ten bytes, high byte first.
constexpr std::size_t kRecordSize = 12;
constexpr std::size_t kCodeSize = kRecordSize / 3 * 4;
constexpr int kLargestMantissa = 9999;
constexpr int kSmallestExponent = -8;
constexpr int kLargestExponent = 7;
constexpr int kVoltSteps = 12;
constexpr int kTimeSteps = 18;
// Where the instrument starts: 200 mV and 100 µs per division.
constexpr int kFirstVoltIdx = 6;
constexpr int kFirstTimeIdx = 11;

using Record = std::uint8_t[kRecordSize];

// CRC-16/CCITT-FALSE of the record's first ten bytes: polynomial 0x1021, from 0xFFFF, most
// significant bit first.
unsigned Crc(const Record& record) {
  unsigned crc = 0xFFFF;
  for (std::size_t i = 0; i < kRecordSize - 2; ++i) {
    crc ^= record[i] << 8;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1) & 0xFFFF;
  }
  return crc;
}

// The value of a character of a code, -1 for one outside its alphabet.
int Sextet(char c) {
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    if (kAlphabet[i] == c) return static_cast<int>(i);
  }
  return -1;
}

// 10^k, exact, for k from 0 to 8.
double PowerOfTen(int k) {
  static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  return kPowers[k];
}

// The double nearest to the number: one exact product, or one quotient of two exact doubles.
double Value(const PracticeNumber& number) {
  return number.exponent >= 0 ? number.mantissa * PowerOfTen(number.exponent)
                              : number.mantissa / PowerOfTen(-number.exponent);
}

// value / 10^exponent, rounded once.
double Scaled(double value, int exponent) {
  return exponent >= 0 ? value / PowerOfTen(exponent) : value * PowerOfTen(-exponent);
}

// Whether a number is one of a record, and its value above `low` (or at it, `low_included`) and
// at most `high`. The ranges of F and T, 1 to 200000 Hz and above 0 to 150 V, are compared as
// doubles, exactly: no number of four significant digits lies within a rounding of a bound
// without being it.
bool InRange(const PracticeNumber& number, double low, bool low_included, double high) {
  if (number.mantissa < 0 || number.mantissa > kLargestMantissa ||
      number.exponent < kSmallestExponent || number.exponent > kLargestExponent) {
    return false;
  }
  const double value = Value(number);
  return (value > low || (low_included && value == low)) && value <= high;
}

// The first field of a practice out of its range, in the record's order.
enum class Field {
  kFrequency,
  kAmplitude,
  kAmplitudeTooWide,
  kTolerance,
  kVoltIdx,
  kTimeIdx,
  kNone
};

// The signal's numbers are looked at only `with_signal`: not for one drawn at random.
Field WrongField(const Practice& p, bool with_signal) {
  if (with_signal) {
    if (!InRange(p.frequency, 1, true, 200000)) return Field::kFrequency;
    if (!InRange(p.amplitude, 0, false, 150)) return Field::kAmplitude;
    // From 0.9995 V up to 1 V the readout prints "%1000 mVpp", two cells wider than its field:
    // the "pp" beyond the cover would tell the student that the signal is about a volt. No such
    // number of four significant digits lies within a rounding of either bound.
    const double volts = Value(p.amplitude);
    if (volts >= 0.9995 && volts < 1) return Field::kAmplitudeTooWide;
  }
  if (p.tolerance_percent < 1 || p.tolerance_percent > 20) return Field::kTolerance;
  if (p.volt_idx < -1 || p.volt_idx >= kVoltSteps) return Field::kVoltIdx;
  if (p.time_idx < -1 || p.time_idx >= kTimeSteps) return Field::kTimeIdx;
  return Field::kNone;
}

// Why each field is refused, by Field: in a code (after "?practica=: ", before what a student
// does about it), then on the teacher's form, where the last two are the code's, capitalised.
constexpr std::string_view kFieldMessages[][2] = {
    {"la frecuencia de la pr\u00e1ctica no est\u00e1 entre 1 y 200000 Hz",
     "La frecuencia ha de ser de 1 a 200000 Hz, con cuatro cifras significativas como mucho"},
    {"la tensi\u00f3n de la pr\u00e1ctica no est\u00e1 entre m\u00e1s de 0 y 150 Vpp",
     "La tensi\u00f3n ha de ser de m\u00e1s de 0 hasta 150 Vpp, con cuatro cifras significativas "
     "como mucho, desde 0.00000001"},
    {"la tensi\u00f3n de la pr\u00e1ctica, de 0.9995 a 1 Vpp, no cabe en su lectura",
     "Una tensi\u00f3n de 0.9995 a 1 Vpp no cabe en la lectura del panel, que la dejar\u00eda ver: "
     "escriba otra"},
    {"la tolerancia de la pr\u00e1ctica no est\u00e1 entre el 1 y el 20 %",
     "La tolerancia ha de ser de 1 a 20 %"},
    {"la sensibilidad de partida no es una de las del osciloscopio"},
    {"la base de tiempos de partida no es una de las del osciloscopio"},
};

// A refused code: what is wrong with it, then what a student does about it. A code copied badly
// is copied again; one this page cannot show is asked for again.
constexpr std::string_view kCut = ": el enlace parece cortado; c\u00f3pielo de nuevo entero";
constexpr std::string_view kTooMuch =
    ": el enlace parece copiado con algo de m\u00e1s; c\u00f3pielo de nuevo, solo el enlace";
constexpr std::string_view kBadCopy =
    ": el enlace parece mal copiado; c\u00f3pielo de nuevo entero";
constexpr std::string_view kAskAgain = "; pida el enlace de nuevo a quien se lo dio";

Result<Practice> Refusal(std::string_view what, std::string_view advice) {
  std::string message = "?practica=: ";
  message.append(what).append(advice);
  return Failure{std::move(message)};
}

// Reads a code's characters into the record, six bits each, as far as it holds them: the place of
// the first character outside the code's alphabet, or the code's size where there is none.
std::size_t ReadRecord(std::string_view code, Record& record) {
  std::uint32_t bits = 0;
  int held = 0;  // the last bits read, not yet in the record
  std::size_t size = 0;
  for (std::size_t at = 0; at < code.size(); ++at) {
    const int sextet = Sextet(code[at]);
    if (sextet < 0) return at;
    bits = bits << 6 | static_cast<std::uint32_t>(sextet);
    held += 6;
    if (held >= 8) {
      held -= 8;
      if (size < kRecordSize) record[size] = static_cast<std::uint8_t>(bits >> held);
      ++size;
    }
  }
  return code.size();
}

// The number whose record bytes start at `at`: its mantissa's two bytes, its exponent + 8.
PracticeNumber GetNumber(const std::uint8_t* at) {
  return {at[0] << 8 | at[1], at[2] + kSmallestExponent};
}

// A record's practice, its fields not yet looked at.
Practice PracticeOf(const Record& record, bool random) {
  Practice practice;
  if (!random) {
    practice.frequency = GetNumber(&record[1]);
    practice.amplitude = GetNumber(&record[4]);
  }
  practice.tolerance_percent = record[7];
  practice.volt_idx = record[8] - 1;
  practice.time_idx = record[9] - 1;
  return practice;
}

void PutNumber(std::uint8_t* at, const PracticeNumber& number, bool random) {
  at[0] = static_cast<std::uint8_t>(number.mantissa >> 8);
  at[1] = static_cast<std::uint8_t>(number.mantissa);
  at[2] = static_cast<std::uint8_t>(random ? 0 : number.exponent - kSmallestExponent);
}

// The same number with no zero at the end of its mantissa that the exponent can take.
PracticeNumber Shortest(PracticeNumber number) {
  while (number.mantissa != 0 && number.mantissa % 10 == 0 && number.exponent < kLargestExponent) {
    number.mantissa /= 10;
    ++number.exponent;
  }
  return number;
}

// The number of at most four significant digits whose nearest double is `value`; a mantissa of
// -1 where there is none.
PracticeNumber NumberOf(double value) {
  for (int exponent = kLargestExponent; exponent >= kSmallestExponent; --exponent) {
    const double scaled = Scaled(value, exponent);
    if (!(scaled >= 0 && scaled < kLargestMantissa + 1)) continue;
    const PracticeNumber number{static_cast<int>(std::nearbyint(scaled)), exponent};
    if (Value(number) == value) return Shortest(number);
  }
  return {-1, 0};
}

// Appends DecimalText(number). From the last digit to the first: a zero for each place below the
// exponent, then the mantissa's digits, a point after the places below units, and a digit at
// least before it.
void AppendDecimal(std::string& text, const PracticeNumber& number) {
  char digits[24];
  char* at = std::end(digits);
  int mantissa = number.mantissa;
  for (int place = std::min(number.exponent, 0);
       place <= 0 || place < number.exponent || mantissa > 0; ++place) {
    if (place == 0 && at != std::end(digits)) *--at = '.';
    int digit = 0;
    if (place >= number.exponent) {
      digit = mantissa % 10;
      mantissa /= 10;
    }
    *--at = static_cast<char>('0' + digit);
  }
  text.append(at, static_cast<std::size_t>(std::end(digits) - at));
}

// SplitMix64: a small generator whose every seed gives a well-spread sequence.
double Uniform(std::uint64_t& state) {
  std::uint64_t z = state += 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1p-53;
}

// 10^exponent for an exponent from 0 to 1, as e^(exponent ln 10) by its series, which has more
// than the two digits a draw needs. The page's library has a pow, but with tables of its own
// larger than all of this.
double TenToThe(double exponent) {
  const double x = exponent * 2.302585092994046;
  double term = 1;
  double sum = 1;
  for (int n = 1; n < 30; ++n) {
    term *= x / n;
    sum += term;
  }
  return sum;
}

// Log-uniform over `decades` from `low`, rounded to two significant digits. The ends are numbers
// of two significant digits, so the rounding keeps the result between them.
PracticeNumber DrawNumber(const PracticeNumber& low, double decades, std::uint64_t& state) {
  const double at = Uniform(state) * decades;
  const int whole = static_cast<int>(at);
  const double value = Value({low.mantissa, low.exponent + whole}) * TenToThe(at - whole);
  int exponent = kSmallestExponent;
  while (Scaled(value, exponent) >= 99.5) ++exponent;
  return Shortest({static_cast<int>(std::nearbyint(Scaled(value, exponent))), exponent});
}

// The ranges a random signal is drawn from. From 1 Hz to 100 kHz some time base shows a period
// over 2 to 10 divisions, up to 5 µs per division; above 100 kHz only 500 ns per division is
// left, where a period is wider than the screen below 200 kHz. From 10 mV to 150 V some
// sensitivity makes the trace 2 to 8 divisions high: it is 1.018 x Vpp / (V/div) divisions.
constexpr PracticeNumber kLowestFrequency{1, 0};
constexpr double kFrequencyDecades = 5;
constexpr PracticeNumber kLowestAmplitude{1, -2};
constexpr double kAmplitudeDecades = 4.176091259055681;  // log10(150 / 0.01)

}  // namespace

Result<Practice> DecodePractice(std::string_view code) {
  // "azar" in any case: a bit 0x20 more turns only A, Z and R into a, z and r.
  constexpr std::string_view kRandom = "azar";
  if (code.size() == kRandom.size() &&
      std::equal(code.begin(), code.end(), kRandom.begin(),
                 [](char c, char lower) { return (c | 0x20) == lower; })) {
    return Practice{};
  }
  // Every character is looked at before the length.
  Record record{};
  const std::size_t wrong = ReadRecord(code, record);
  if (wrong < code.size()) {
    std::string what = "el c\u00f3digo lleva \u00ab";
    what += code[wrong];
    what += "\u00bb, que no puede estar en \u00e9l";
    return Refusal(what, kBadCopy);
  }
  if (code.size() < kCodeSize) {
    return Refusal(code.empty() ? "falta el c\u00f3digo de la pr\u00e1ctica"
                                : "el c\u00f3digo est\u00e1 incompleto",
                   kCut);
  }
  if (code.size() > kCodeSize) return Refusal("al c\u00f3digo le sobran caracteres", kTooMuch);
  if (Crc(record) != static_cast<unsigned>(record[10] << 8 | record[11])) {
    return Refusal("el c\u00f3digo no es correcto", kBadCopy);
  }
  if (record[0] != kVersion) {
    return Refusal(
        "el c\u00f3digo es de otra versi\u00f3n del osciloscopio, que esta p\u00e1gina no conoce",
        kAskAgain);
  }
  // A random practice has no signal's bytes at all, not even its exponents.
  const bool random = std::all_of(&record[1], &record[7], [](std::uint8_t b) { return b == 0; });
  const Practice practice = PracticeOf(record, random);
  const Field field = WrongField(practice, !random);
  if (field != Field::kNone) return Refusal(kFieldMessages[static_cast<int>(field)][0], kAskAgain);
  return practice;
}

std::string EncodePractice(const Practice& practice) {
  Record record{};
  record[0] = kVersion;
  const bool random = practice.random();
  PutNumber(&record[1], practice.frequency, random);
  PutNumber(&record[4], practice.amplitude, random);
  record[7] = static_cast<std::uint8_t>(practice.tolerance_percent);
  record[8] = static_cast<std::uint8_t>(practice.volt_idx + 1);
  record[9] = static_cast<std::uint8_t>(practice.time_idx + 1);
  const unsigned crc = Crc(record);
  record[10] = static_cast<std::uint8_t>(crc >> 8);
  record[11] = static_cast<std::uint8_t>(crc);
  // Six bits a character: the record's 96 make 16.
  std::string code;
  std::uint32_t bits = 0;
  int held = 0;
  for (const std::uint8_t byte : record) {
    bits = bits << 8 | byte;
    for (held += 8; held >= 6; held -= 6) code += kAlphabet[(bits >> (held - 6)) & 63];
  }
  return code;
}

Result<Practice> MakePractice(double frequency_hz, double amplitude_vpp, int tolerance_percent,
                              int volt_idx, int time_idx) {
  Practice practice{{}, {}, tolerance_percent, volt_idx, time_idx};
  const bool with_signal = frequency_hz != 0 || amplitude_vpp != 0;
  if (with_signal) {
    practice.frequency = NumberOf(frequency_hz);
    practice.amplitude = NumberOf(amplitude_vpp);
  }
  const Field wrong = WrongField(practice, with_signal);
  if (wrong == Field::kNone) return practice;
  std::string why(kFieldMessages[static_cast<int>(wrong)][wrong < Field::kVoltIdx ? 1 : 0]);
  why[0] = static_cast<char>(why[0] & ~0x20);  // a capital: every message begins with a letter
  return Failure{std::move(why)};
}

Practice DrawPractice(Practice practice, std::uint32_t seed) {
  if (!practice.random()) return practice;
  std::uint64_t state = seed;
  practice.frequency = DrawNumber(kLowestFrequency, kFrequencyDecades, state);
  practice.amplitude = DrawNumber(kLowestAmplitude, kAmplitudeDecades, state);
  return practice;
}

std::string DecimalText(PracticeNumber number) {
  std::string text;
  AppendDecimal(text, number);
  return text;
}

std::deque<std::string> PracticeKeys(const Practice& practice) {
  std::string script = "F";
  AppendDecimal(script, practice.frequency);
  script += "<Enter>T";
  AppendDecimal(script, practice.amplitude);
  script += "<Enter>";
  // Up takes VoltIdx up, to finer sensitivities; Right takes TimeIdx up, to finer time bases.
  const struct {
    int steps;
    const char* up;
    const char* down;
  } arrows[] = {
      {practice.volt_idx < 0 ? 0 : practice.volt_idx - kFirstVoltIdx, "<Up>", "<Down>"},
      {practice.time_idx < 0 ? 0 : practice.time_idx - kFirstTimeIdx, "<Right>", "<Left>"}};
  for (const auto& arrow : arrows) {
    for (int i = 0; i < std::abs(arrow.steps); ++i)
      script += arrow.steps > 0 ? arrow.up : arrow.down;
  }
  return std::move(ScriptKeys(script).value());
}

std::string_view WordsWithoutSignal(std::string_view words) {
  int joins = 0;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i] == ';' && words[i + 1] == ' ' && ++joins == 2) return {words.data(), i};
  }
  return words;
}

int JudgeAnswer(const Practice& practice, Measured quantity, double answer) {
  const PracticeNumber number =
      quantity == Measured::kFrequency ? practice.frequency : practice.amplitude;
  const double held = display::ReadNumber(DecimalText(number));
  // A float times a whole number below 2^29 is exact in double: each edge is rounded only once.
  const double low = held * (100 - practice.tolerance_percent) / 100;
  const double high = held * (100 + practice.tolerance_percent) / 100;
  if (!(answer >= low)) return -1;
  return answer > high ? 1 : 0;
}

}  // namespace frontends
