#include "frontends/web/practice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "display/input/keys.h"
#include "display/text/number_reader.h"

namespace frontends {

using display::Failure;
using display::KeyString;
using display::NamedKey;
using display::Result;

namespace {

constexpr std::string_view kWhere = "?practica=";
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

using Record = std::array<std::uint8_t, kRecordSize>;

// CRC-16/CCITT-FALSE: polynomial 0x1021, from 0xFFFF, most significant bit first.
std::uint16_t Crc(const std::uint8_t* bytes, std::size_t size) {
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= static_cast<std::uint16_t>(bytes[i] << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
  }
  return crc;
}

// 10^k, exact, for k from 0 to 8.
double PowerOfTen(int k) {
  static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  return kPowers[k];
}

// The double nearest to the number: one exact product, or one quotient of two exact doubles.
double Value(PracticeNumber number) {
  return number.exponent >= 0 ? number.mantissa * PowerOfTen(number.exponent)
                              : number.mantissa / PowerOfTen(-number.exponent);
}

// value / 10^exponent, rounded once.
double Scaled(double value, int exponent) {
  return exponent >= 0 ? value / PowerOfTen(exponent) : value * PowerOfTen(-exponent);
}

bool WellFormed(PracticeNumber number) {
  return number.mantissa >= 0 && number.mantissa <= kLargestMantissa &&
         number.exponent >= kSmallestExponent && number.exponent <= kLargestExponent;
}

// The ranges of F and T: 1 to 200000 Hz, above 0 to 150 V. Compared as doubles, exactly: no
// number of four significant digits lies within a rounding of a bound without being it.
bool FrequencyInRange(PracticeNumber n) {
  return WellFormed(n) && Value(n) >= 1 && Value(n) <= 200000;
}
bool AmplitudeInRange(PracticeNumber n) { return WellFormed(n) && Value(n) > 0 && Value(n) <= 150; }
// From 0.9995 V up to 1 V the readout prints "%1000 mVpp", two cells wider than its field: the
// "pp" beyond the cover would tell the student that the signal is about a volt. No such number
// of four significant digits lies within a rounding of either bound.
bool AmplitudeFitsItsCells(PracticeNumber n) { return Value(n) < 0.9995 || Value(n) >= 1; }

// The first field of a practice out of its range, in the record's order.
enum class Field {
  kNone,
  kFrequency,
  kAmplitude,
  kAmplitudeTooWide,
  kTolerance,
  kVoltIdx,
  kTimeIdx
};

// The signal's numbers are looked at only `with_signal`: not for one drawn at random.
Field WrongField(const Practice& p, bool with_signal) {
  if (with_signal) {
    if (!FrequencyInRange(p.frequency)) return Field::kFrequency;
    if (!AmplitudeInRange(p.amplitude)) return Field::kAmplitude;
    if (!AmplitudeFitsItsCells(p.amplitude)) return Field::kAmplitudeTooWide;
  }
  if (p.tolerance_percent < 1 || p.tolerance_percent > 20) return Field::kTolerance;
  if (p.volt_idx < -1 || p.volt_idx >= kVoltSteps) return Field::kVoltIdx;
  if (p.time_idx < -1 || p.time_idx >= kTimeSteps) return Field::kTimeIdx;
  return Field::kNone;
}

// A refused code: what is wrong with it, then what a student does about it. A code copied badly
// is copied again; one this page cannot show is asked for again.
constexpr std::string_view kCut = ": el enlace parece cortado; c\u00f3pielo de nuevo entero";
constexpr std::string_view kTooMuch =
    ": el enlace parece copiado con algo de m\u00e1s; c\u00f3pielo de nuevo, solo el enlace";
constexpr std::string_view kBadCopy =
    ": el enlace parece mal copiado; c\u00f3pielo de nuevo entero";
constexpr std::string_view kAskAgain = "; pida el enlace de nuevo a quien se lo dio";

Failure Refusal(std::string_view what, std::string_view advice) {
  std::string message(kWhere);
  message.append(": ").append(what).append(advice);
  return Failure{std::move(message)};
}

std::string_view FieldMessage(Field field) {
  switch (field) {
    case Field::kFrequency:
      return "la frecuencia de la pr\u00e1ctica no est\u00e1 entre 1 y 200000 Hz";
    case Field::kAmplitude:
      return "la tensi\u00f3n de la pr\u00e1ctica no est\u00e1 entre m\u00e1s de 0 y 150 Vpp";
    case Field::kAmplitudeTooWide:
      return "la tensi\u00f3n de la pr\u00e1ctica, de 0.9995 a 1 Vpp, no cabe en su lectura";
    case Field::kTolerance:
      return "la tolerancia de la pr\u00e1ctica no est\u00e1 entre el 1 y el 20 %";
    case Field::kVoltIdx:
      return "la sensibilidad de partida no es una de las del osciloscopio";
    case Field::kTimeIdx:
      return "la base de tiempos de partida no es una de las del osciloscopio";
    case Field::kNone:
      break;
  }
  return {};
}

void PutNumber(std::uint8_t* at, PracticeNumber number, bool random) {
  at[0] = static_cast<std::uint8_t>(number.mantissa >> 8);
  at[1] = static_cast<std::uint8_t>(number.mantissa & 0xFF);
  at[2] = static_cast<std::uint8_t>(random ? 0 : number.exponent - kSmallestExponent);
}

PracticeNumber GetNumber(const std::uint8_t* at) {
  return {at[0] << 8 | at[1], at[2] + kSmallestExponent};
}

// The same number with no zero at the end of its mantissa that the exponent can take.
PracticeNumber Shortest(PracticeNumber number) {
  while (number.mantissa != 0 && number.mantissa % 10 == 0 && number.exponent < kLargestExponent) {
    number.mantissa /= 10;
    ++number.exponent;
  }
  return number;
}

// The number of at most four significant digits whose nearest double is `value`, if any.
std::optional<PracticeNumber> NumberOf(double value) {
  for (int exponent = kLargestExponent; exponent >= kSmallestExponent; --exponent) {
    const double scaled = Scaled(value, exponent);
    if (!(scaled >= 0 && scaled < kLargestMantissa + 1)) continue;
    const PracticeNumber number{static_cast<int>(std::nearbyint(scaled)), exponent};
    if (Value(number) == value) return Shortest(number);
  }
  return std::nullopt;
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
PracticeNumber DrawNumber(PracticeNumber low, double decades, std::uint64_t& state) {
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

void AddKeys(std::deque<std::string>& keys, std::string_view key, int times) {
  for (int i = 0; i < times; ++i) keys.push_back(std::string(key));
}

// The bytes of a code of the right characters and length, its checksum not yet looked at.
Result<Record> RecordOf(std::string_view code) {
  for (const char c : code) {
    if (kAlphabet.find(c) == std::string_view::npos) {
      std::string what = "el c\u00f3digo lleva \u00ab";
      what.append(1, c).append("\u00bb, que no puede estar en \u00e9l");
      return Refusal(what, kBadCopy);
    }
  }
  if (code.size() < kCodeSize) {
    return Refusal(code.empty() ? "falta el c\u00f3digo de la pr\u00e1ctica"
                                : "el c\u00f3digo est\u00e1 incompleto",
                   kCut);
  }
  if (code.size() > kCodeSize) return Refusal("al c\u00f3digo le sobran caracteres", kTooMuch);
  Record record{};
  for (std::size_t group = 0; group < kCodeSize / 4; ++group) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      bits = bits << 6 | static_cast<std::uint32_t>(kAlphabet.find(code[4 * group + i]));
    }
    for (std::size_t i = 0; i < 3; ++i) {
      record[3 * group + i] = static_cast<std::uint8_t>(bits >> (16 - 8 * i));
    }
  }
  return record;
}

}  // namespace

Result<Practice> DecodePractice(std::string_view code) {
  // "azar" in any case: a bit 0x20 more turns only A, Z and R into a, z and r.
  constexpr std::string_view kRandom = "azar";
  if (code.size() == kRandom.size() &&
      std::equal(code.begin(), code.end(), kRandom.begin(),
                 [](char c, char lower) { return (c | 0x20) == lower; })) {
    return Practice{};
  }
  OSC_ASSIGN_OR_RETURN(const Record record, RecordOf(code));
  if (Crc(record.data(), kRecordSize - 2) != (record[10] << 8 | record[11])) {
    return Refusal("el c\u00f3digo no es correcto", kBadCopy);
  }
  if (record[0] != kVersion) {
    return Refusal(
        "el c\u00f3digo es de otra versi\u00f3n del osciloscopio, que esta p\u00e1gina no conoce",
        kAskAgain);
  }
  Practice practice;
  const bool random = std::all_of(&record[1], &record[7], [](std::uint8_t b) { return b == 0; });
  if (!random) {
    practice.frequency = GetNumber(&record[1]);
    practice.amplitude = GetNumber(&record[4]);
  }
  practice.tolerance_percent = record[7];
  practice.volt_idx = record[8] - 1;
  practice.time_idx = record[9] - 1;
  const Field wrong = WrongField(practice, !random);
  if (wrong != Field::kNone) return Refusal(FieldMessage(wrong), kAskAgain);
  return practice;
}

std::string EncodePractice(const Practice& practice) {
  Record record{};
  record[0] = kVersion;
  PutNumber(&record[1], practice.frequency, practice.random());
  PutNumber(&record[4], practice.amplitude, practice.random());
  record[7] = static_cast<std::uint8_t>(practice.tolerance_percent);
  record[8] = static_cast<std::uint8_t>(practice.volt_idx + 1);
  record[9] = static_cast<std::uint8_t>(practice.time_idx + 1);
  const std::uint16_t crc = Crc(record.data(), kRecordSize - 2);
  record[10] = static_cast<std::uint8_t>(crc >> 8);
  record[11] = static_cast<std::uint8_t>(crc & 0xFF);
  std::string code(kCodeSize, ' ');
  for (std::size_t i = 0; i < kCodeSize; ++i) {
    const std::size_t bit = 6 * i;  // of the record's bits, the first one of the character's six
    const unsigned pair =
        record[bit / 8] << 8 | (bit / 8 + 1 < kRecordSize ? record[bit / 8 + 1] : 0);
    code[i] = kAlphabet[(pair >> (10 - bit % 8)) & 63];
  }
  return code;
}

Result<Practice> MakePractice(double frequency_hz, double amplitude_vpp, int tolerance_percent,
                              int volt_idx, int time_idx) {
  Practice practice{{}, {}, tolerance_percent, volt_idx, time_idx};
  if (frequency_hz != 0 || amplitude_vpp != 0) {
    const std::optional<PracticeNumber> frequency = NumberOf(frequency_hz);
    if (!frequency || !FrequencyInRange(*frequency)) {
      return Failure{
          "La frecuencia ha de ser de 1 a 200000 Hz, con cuatro cifras significativas "
          "como mucho"};
    }
    const std::optional<PracticeNumber> amplitude = NumberOf(amplitude_vpp);
    if (!amplitude || !AmplitudeInRange(*amplitude)) {
      return Failure{
          "La tensi\u00f3n ha de ser de m\u00e1s de 0 hasta 150 Vpp, con cuatro "
          "cifras significativas como mucho, desde 0.00000001"};
    }
    if (!AmplitudeFitsItsCells(*amplitude)) {
      return Failure{
          "Una tensi\u00f3n de 0.9995 a 1 Vpp no cabe en la lectura del panel, que la dejar\u00eda "
          "ver: escriba otra"};
    }
    practice.frequency = *frequency;
    practice.amplitude = *amplitude;
  }
  // The signal's numbers are in their ranges by now.
  switch (WrongField(practice, false)) {
    case Field::kTolerance:
      return Failure{"La tolerancia ha de ser de 1 a 20 %"};
    case Field::kVoltIdx:
      return Failure{"La sensibilidad de partida no es una de las del osciloscopio"};
    case Field::kTimeIdx:
      return Failure{"La base de tiempos de partida no es una de las del osciloscopio"};
    default:
      return practice;
  }
}

Practice DrawPractice(Practice practice, std::uint32_t seed) {
  if (!practice.random()) return practice;
  std::uint64_t state = seed;
  practice.frequency = DrawNumber(kLowestFrequency, kFrequencyDecades, state);
  practice.amplitude = DrawNumber(kLowestAmplitude, kAmplitudeDecades, state);
  return practice;
}

std::string DecimalText(PracticeNumber number) {
  std::string digits = std::to_string(number.mantissa);
  if (number.exponent >= 0) return digits.append(static_cast<std::size_t>(number.exponent), '0');
  const std::size_t decimals = static_cast<std::size_t>(-number.exponent);
  if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
  digits.insert(digits.size() - decimals, 1, '.');
  return digits;
}

std::deque<std::string> PracticeKeys(const Practice& practice) {
  std::deque<std::string> keys;
  for (const auto& [command, number] :
       {std::pair{'F', practice.frequency}, std::pair{'T', practice.amplitude}}) {
    AddKeys(keys, std::string_view(&command, 1), 1);
    for (const char& digit : DecimalText(number)) AddKeys(keys, std::string_view(&digit, 1), 1);
    AddKeys(keys, KeyString(NamedKey::kEnter), 1);
  }
  // Up takes VoltIdx up, to finer sensitivities; Right takes TimeIdx up, to finer time bases.
  if (practice.volt_idx >= 0) {
    AddKeys(keys, KeyString(NamedKey::kUp), practice.volt_idx - kFirstVoltIdx);
    AddKeys(keys, KeyString(NamedKey::kDown), kFirstVoltIdx - practice.volt_idx);
  }
  if (practice.time_idx >= 0) {
    AddKeys(keys, KeyString(NamedKey::kRight), practice.time_idx - kFirstTimeIdx);
    AddKeys(keys, KeyString(NamedKey::kLeft), kFirstTimeIdx - practice.time_idx);
  }
  return keys;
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
