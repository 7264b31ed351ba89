// The measurement practice of the web page: its code, the teacher's values, the signal drawn at
// random, the keys that set it up and the answers judged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "app/state.h"
#include "display/input/key_script.h"
#include "frontends/web/practice.h"
#include "tests/support/session.h"

namespace {

using frontends::DecodePractice;
using frontends::EncodePractice;
using frontends::Measured;
using frontends::Practice;
using frontends::PracticeNumber;

// The test's own encoder of a record, written from its layout: CRC-16/CCITT-FALSE of the ten
// bytes after them, high byte first, and URL-safe base64 without padding.
std::uint16_t Crc16(const std::vector<std::uint8_t>& bytes) {
  // The register starts at all ones and takes each byte from its highest bit down. When the
  // register's top bit differs from the incoming bit, the shifted value is xored with the
  // polynomial 0x1021. The mask keeps it to 16 bits, as unsigned is wider.
  unsigned crc = 0xFFFF;
  for (const std::uint8_t byte : bytes) {
    for (int bit = 7; bit >= 0; --bit) {
      const bool top = ((crc >> 15) ^ (byte >> bit)) & 1;
      crc = ((crc << 1) & 0xFFFF) ^ (top ? 0x1021 : 0);
    }
  }
  return static_cast<std::uint16_t>(crc);
}

// Bytes enter `bits` from the right, and a digit leaves whenever at least six bits wait. At most
// four bits are left over from one byte to the next, so no more than twelve wait at once and the
// 16-bit mask drops only bits already written.
std::string Base64Url(const std::vector<std::uint8_t>& bytes) {
  const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text;
  unsigned bits = 0;
  int held = 0;
  for (const std::uint8_t byte : bytes) {
    bits = (bits << 8 | byte) & 0xFFFF;
    held += 8;
    while (held >= 6) {
      held -= 6;
      text += digits[(bits >> held) & 63];
    }
  }
  // Leftover bits are filled with zeros on the right to make a last digit, with no `=` after it. A
  // whole record of twelve bytes is 96 bits, exactly 16 digits, and leaves nothing over.
  if (held > 0) text += digits[(bits << (6 - held)) & 63];
  return text;
}

// The code of a record's ten bytes; `wrong_crc` is xored into its checksum.
std::string Code(std::vector<std::uint8_t> bytes, unsigned wrong_crc = 0) {
  // Computed before the checksum's own bytes are appended, so that it covers the record alone. A
  // nonzero `wrong_crc` gives a well-formed code whose checksum doesn't match.
  const unsigned crc = Crc16(bytes) ^ wrong_crc;
  bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
  bytes.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  return Base64Url(bytes);
}

// Anchors the helpers to known values, so that the tests below don't merely compare the encoder
// with itself. 0x29B1 is the published check value of this CRC for the digits 1 to 9. The bytes FB
// FF BF split into the six-bit groups 62, 63, 62, 63, the two digits in which the URL-safe
// alphabet differs from the usual one.
TEST(PracticeCode, TheTestsEncoderIsTheStandardOne) {
  const std::string check = "123456789";
  EXPECT_EQ(Crc16({check.begin(), check.end()}), 0x29B1);
  EXPECT_EQ(Base64Url({0xFB, 0xFF, 0xBF}), "-_-_");
  EXPECT_EQ(Code({1, 0x09, 0xC4, 8, 0, 15, 7, 5, 0, 0}).size(), 16u);
}

Practice Signal(PracticeNumber frequency, PracticeNumber amplitude, int tolerance = 5,
                int volt_idx = -1, int time_idx = -1) {
  // A default of -1 for either index means that the practice names no starting setting, and the
  // instrument stays where it stands.
  return {frequency, amplitude, tolerance, volt_idx, time_idx};
}

// The ten bytes are the version, the frequency's mantissa (high byte first) and exponent, the same
// three bytes for the amplitude, the tolerance, and the two starting indices. Exponents are stored
// plus 8 and indices plus 1. In the first case 0x09C4 is 2500 and 8 means exponent 0; 15 with 7 is
// 15e-1, or 1.5 Vpp; and the final zeros read as -1, no setting.
TEST(PracticeCode, EachFieldIsReadUpToItsLimits) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    Practice practice;
  } cases[] = {
      {{1, 0x09, 0xC4, 8, 0, 15, 7, 5, 0, 0}, Signal({2500, 0}, {15, -1})},
      // The frequency at both ends of F's range, written in more than one way.
      {{1, 0, 1, 8, 0, 1, 8, 5, 0, 0}, Signal({1, 0}, {1, 0})},
      {{1, 0x03, 0xE8, 5, 0, 1, 8, 5, 0, 0}, Signal({1000, -3}, {1, 0})},
      {{1, 0x07, 0xD0, 10, 0, 1, 8, 5, 0, 0}, Signal({2000, 2}, {1, 0})},
      {{1, 0, 2, 13, 0, 1, 8, 5, 0, 0}, Signal({2, 5}, {1, 0})},
      // The amplitude at both ends of T's range, and the largest mantissa.
      {{1, 0, 1, 8, 0, 1, 0, 5, 0, 0}, Signal({1, 0}, {1, -8})},
      {{1, 0, 1, 8, 0x27, 0x0F, 0, 5, 0, 0}, Signal({1, 0}, {9999, -8})},
      {{1, 0, 1, 8, 0, 150, 8, 5, 0, 0}, Signal({1, 0}, {150, 0})},
      {{1, 0, 1, 8, 0, 15, 9, 5, 0, 0}, Signal({1, 0}, {15, 1})},
      // The largest amplitude below a volt whose readout keeps to its cells.
      {{1, 0, 1, 8, 0x27, 0x0A, 4, 5, 0, 0}, Signal({1, 0}, {9994, -4})},
      // The tolerance and the starting settings at their ends.
      {{1, 0, 1, 8, 0, 1, 8, 1, 1, 1}, Signal({1, 0}, {1, 0}, 1, 0, 0)},
      {{1, 0, 1, 8, 0, 1, 8, 20, 12, 18}, Signal({1, 0}, {1, 0}, 20, 11, 17)},
      {{1, 0, 1, 8, 0, 1, 8, 5, 7, 0}, Signal({1, 0}, {1, 0}, 5, 6, -1)},
      // A signal drawn at random, with the record's tolerance and settings.
      {{1, 0, 0, 0, 0, 0, 0, 7, 4, 18}, Signal({}, {}, 7, 3, 17)},
  };
  for (const Case& c : cases) {
    const std::string code = Code(c.bytes);
    SCOPED_TRACE(code);
    const display::Result<Practice> practice = DecodePractice(code);
    ASSERT_TRUE(practice.ok()) << practice.failure().message;
    EXPECT_EQ(*practice, c.practice);
    // Encoding must give back the same code, so decoding may not normalize a number: 1 Hz written
    // as 1000e-3 keeps its mantissa of 1000.
    EXPECT_EQ(EncodePractice(*practice), code);
  }
  // Zeros in all six signal bytes mark a random practice; the tolerance and the settings are still
  // read.
  EXPECT_TRUE(DecodePractice(Code({1, 0, 0, 0, 0, 0, 0, 7, 4, 18})).value().random());
}

// The word is an alternative to a 16-character record and can't carry a tolerance or settings, so
// these take their defaults: 5 % and none.
TEST(PracticeCode, RandomIsAWordInAnyCase) {
  for (const char* word : {"azar", "AZAR", "Azar"}) {
    SCOPED_TRACE(word);
    const display::Result<Practice> practice = DecodePractice(word);
    ASSERT_TRUE(practice.ok());
    EXPECT_EQ(*practice, Signal({}, {}, 5, -1, -1));
    EXPECT_TRUE(practice->random());
  }
}

// The refusals end in advice that fits the cause. Damaged or cut text can be mended by copying the
// link again. A record whose checksum matches but whose version or values are refused was made
// that way, so the reader has to ask for a new link.
const std::string kBadCopy = ": el enlace parece mal copiado; c\u00f3pielo de nuevo entero";
const std::string kCut = ": el enlace parece cortado; c\u00f3pielo de nuevo entero";
const std::string kAskAgain = "; pida el enlace de nuevo a quien se lo dio";

// The expected messages also fix the order of the checks. A code of 17 characters ending in a dot
// is refused for the dot and not for its length, so characters are checked before length. The
// cases with a bad version or field carry a correct checksum, since otherwise the checksum's
// message would hide the one under test.
TEST(PracticeCode, ABadCodeIsRefusedSayingWhatToDo) {
  const std::string good = Code({1, 0x09, 0xC4, 8, 0, 15, 7, 5, 0, 0});
  const std::string frequency =
      "la frecuencia de la pr\u00e1ctica no est\u00e1 entre 1 y 200000 Hz" + kAskAgain;
  const std::string amplitude =
      "la tensi\u00f3n de la pr\u00e1ctica no est\u00e1 entre m\u00e1s de 0 y 150 Vpp" + kAskAgain;
  const std::string wide =
      "la tensi\u00f3n de la pr\u00e1ctica, de 0.9995 a 1 Vpp, no cabe en su lectura" + kAskAgain;
  const std::string version =
      "el c\u00f3digo es de otra versi\u00f3n del osciloscopio, que esta p\u00e1gina no conoce" +
      kAskAgain;
  const std::string checksum = "el c\u00f3digo no es correcto" + kBadCopy;
  struct Case {
    std::string code;
    std::string message;  // after "?practica=: "
  } cases[] = {
      {"", "falta el c\u00f3digo de la pr\u00e1ctica" + kCut},
      {good.substr(0, 15), "el c\u00f3digo est\u00e1 incompleto" + kCut},
      {good.substr(0, 8), "el c\u00f3digo est\u00e1 incompleto" + kCut},
      {good + "A",
       "al c\u00f3digo le sobran caracteres: el enlace parece copiado con algo de m\u00e1s; "
       "c\u00f3pielo de nuevo, solo el enlace"},
      {good + ".", "el c\u00f3digo lleva \u00ab.\u00bb, que no puede estar en \u00e9l" + kBadCopy},
      {"+" + good.substr(1),
       "el c\u00f3digo lleva \u00ab+\u00bb, que no puede estar en \u00e9l" + kBadCopy},
      {good.substr(0, 15) + "=",
       "el c\u00f3digo lleva \u00ab=\u00bb, que no puede estar en \u00e9l" + kBadCopy},
      {good.substr(0, 4) + "%2F" + good.substr(7),
       "el c\u00f3digo lleva \u00ab%\u00bb, que no puede estar en \u00e9l" + kBadCopy},
      {"azar ", "el c\u00f3digo lleva \u00ab \u00bb, que no puede estar en \u00e9l" + kBadCopy},
      {Code({1, 0x09, 0xC4, 8, 0, 15, 7, 5, 0, 0}, 1), checksum},
      {Code({1, 0x09, 0xC4, 8, 0, 15, 7, 5, 0, 0}, 0x8000), checksum},
      {Code({0, 0x09, 0xC4, 8, 0, 15, 7, 5, 0, 0}), version},
      {Code({2, 0x09, 0xC4, 8, 0, 15, 7, 5, 0, 0}), version},
      // Each field just beyond its range.
      {Code({1, 0x27, 0x0F, 4, 0, 15, 7, 5, 0, 0}), frequency},   // 0.9999 Hz
      {Code({1, 0x07, 0xD1, 10, 0, 15, 7, 5, 0, 0}), frequency},  // 200100 Hz
      {Code({1, 0x27, 0x10, 8, 0, 15, 7, 5, 0, 0}), frequency},   // a mantissa of 10000
      {Code({1, 0, 1, 16, 0, 15, 7, 5, 0, 0}), frequency},        // an exponent of 8
      {Code({1, 0, 0, 8, 0, 15, 7, 5, 0, 0}), frequency},         // 0 Hz
      // Not random: the exponents are there.
      {Code({1, 0, 0, 8, 0, 0, 8, 5, 0, 0}), frequency},
      {Code({1, 0x09, 0xC4, 8, 0x05, 0xDD, 7, 5, 0, 0}), amplitude},  // 150.1 V
      {Code({1, 0x09, 0xC4, 8, 0, 0, 8, 5, 0, 0}), amplitude},        // 0 V
      {Code({1, 0x09, 0xC4, 8, 0, 1, 16, 5, 0, 0}), amplitude},
      // From 0.9995 V to 1 V the readout grows past the cells that hide it.
      {Code({1, 0x09, 0xC4, 8, 0x27, 0x0B, 4, 5, 0, 0}), wide},  // 0.9995 V
      {Code({1, 0x09, 0xC4, 8, 0x27, 0x0F, 4, 5, 0, 0}), wide},  // 0.9999 V
      {Code({1, 0x09, 0xC4, 8, 0, 15, 7, 0, 0, 0}),
       "la tolerancia de la pr\u00e1ctica no est\u00e1 entre el 1 y el 20 %" + kAskAgain},
      {Code({1, 0x09, 0xC4, 8, 0, 15, 7, 21, 0, 0}),
       "la tolerancia de la pr\u00e1ctica no est\u00e1 entre el 1 y el 20 %" + kAskAgain},
      {Code({1, 0x09, 0xC4, 8, 0, 15, 7, 5, 13, 0}),
       "la sensibilidad de partida no es una de las del osciloscopio" + kAskAgain},
      {Code({1, 0x09, 0xC4, 8, 0, 15, 7, 5, 0, 19}),
       "la base de tiempos de partida no es una de las del osciloscopio" + kAskAgain},
      {Code({1, 0, 0, 0, 0, 0, 0, 5, 0, 19}),
       "la base de tiempos de partida no es una de las del osciloscopio" + kAskAgain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const display::Result<Practice> practice = DecodePractice(c.code);
    ASSERT_FALSE(practice.ok());
    // DecodePractice puts the parameter's name in front itself, so the table holds only what
    // follows it.
    EXPECT_EQ(practice.failure().message, "?practica=: " + c.message);
  }
}

// A checksum of 16 bits finds every change of one character, six bits at most.
TEST(PracticeCode, AnyOneCharacterCopiedWrongIsFound) {
  // Sixteen digits hold exactly the record's 96 bits, so no digit has unused bits and each
  // substitution changes the decoded bytes. That makes 16 x 63 = 1008 wrong codes, including those
  // that damage only the checksum.
  const std::string good = Code({1, 0x09, 0xC4, 8, 0, 15, 7, 5, 4, 9});
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (const char c : alphabet) {
      if (c == good[at]) continue;
      std::string code = good;
      code[at] = c;
      const display::Result<Practice> practice = DecodePractice(code);
      ASSERT_FALSE(practice.ok()) << code;
    }
  }
}

// The opposite direction to the field test: it starts from practices and uses only the code under
// test, with mixes of settings given and left at -1. The length stays at 16 characters whatever
// the values.
TEST(PracticeCode, EveryPracticeComesBackFromItsCode) {
  const Practice practices[] = {
      Signal({2500, 0}, {15, -1}),         Signal({1, 0}, {1, -8}, 1, 0, 0),
      Signal({2, 5}, {15, 1}, 20, 11, 17), Signal({1234, -3}, {9999, -6}, 3, -1, 9),
      Signal({}, {}, 5, -1, -1),           Signal({}, {}, 12, 7, -1),
  };
  for (const Practice& practice : practices) {
    const std::string code = EncodePractice(practice);
    SCOPED_TRACE(code);
    EXPECT_EQ(code.size(), 16u);
    EXPECT_EQ(DecodePractice(code).value(), practice);
  }
  // A random practice's record holds no exponent either.
  EXPECT_EQ(EncodePractice(Signal({}, {}, 5, -1, -1)), Code({1, 0, 0, 0, 0, 0, 0, 5, 0, 0}));
}

// MakePractice turns a double into a mantissa and a power of ten, dropping the zeros at the
// mantissa's end: 2500 becomes 25e2 and 99990 becomes 9999e1, which then fits the four digits
// allowed. This differs from decoding, which keeps the mantissa as the record has it.
TEST(PracticeMake, TheTeachersValuesAreTheDecimalsTyped) {
  struct Case {
    double frequency, amplitude;
    PracticeNumber made_frequency, made_amplitude;
  } cases[] = {
      {2500, 1.5, {25, 2}, {15, -1}},
      {0.15e3, 0.15, {15, 1}, {15, -2}},
      {1, 150, {1, 0}, {15, 1}},
      {200000, 1e-8, {2, 5}, {1, -8}},
      {1.234, 0.00009999, {1234, -3}, {9999, -8}},
      {99990, 0.1, {9999, 1}, {1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    // Tolerance 7 and indices 2 and 3 are the same in each case and must come through unchanged.
    const display::Result<Practice> made =
        frontends::MakePractice(c.frequency, c.amplitude, 7, 2, 3);
    ASSERT_TRUE(made.ok()) << made.failure().message;
    EXPECT_EQ(*made, Signal(c.made_frequency, c.made_amplitude, 7, 2, 3));
    // The decimal typed into F and T reads back as the teacher's number.
    EXPECT_EQ(std::strtod(frontends::DecimalText(made->frequency).c_str(), nullptr), c.frequency);
    // Exact equality is meant: strtod gives the double nearest to the decimal, which is also what
    // the literal in the table is.
    EXPECT_EQ(std::strtod(frontends::DecimalText(made->amplitude).c_str(), nullptr), c.amplitude);
  }
  // Zero for both quantities asks for a random signal. Zero for just one is an error, as the next
  // test shows.
  EXPECT_EQ(frontends::MakePractice(0, 0, 5, -1, -1).value(), Signal({}, {}, 5, -1, -1));
}

// Each row breaks one rule or sits just outside a range. 1234.5 Hz is in range but has five
// significant digits. Indices may run from -1 to 11 for the sensitivity and from -1 to 17 for the
// time base, so -2, 12 and 18 are refused. Tolerance and settings are checked for a random
// practice too, as the rows with two zeros show.
TEST(PracticeMake, ValuesThatMakeNoPracticeSayWhy) {
  const std::string frequency =
      "La frecuencia ha de ser de 1 a 200000 Hz, con cuatro cifras significativas como mucho";
  const std::string amplitude =
      "La tensi\u00f3n ha de ser de m\u00e1s de 0 hasta 150 Vpp, con cuatro cifras "
      "significativas como mucho, desde 0.00000001";
  const std::string wide =
      "Una tensi\u00f3n de 0.9995 a 1 Vpp no cabe en la lectura del panel, que la dejar\u00eda "
      "ver: escriba otra";
  // NaN compares false with everything, so a check that only asks whether a value is too low or
  // too high would let it pass.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    double frequency, amplitude;
    int tolerance, volt_idx, time_idx;
    std::string why;
  } cases[] = {
      {0.9999, 1, 5, -1, -1, frequency},
      {200001, 1, 5, -1, -1, frequency},
      {200010, 1, 5, -1, -1, frequency},
      {1234.5, 1, 5, -1, -1, frequency},
      {0, 1, 5, -1, -1, frequency},
      {-50, 1, 5, -1, -1, frequency},
      {nan, 1, 5, -1, -1, frequency},
      {infinity, 1, 5, -1, -1, frequency},
      {1000, 0, 5, -1, -1, amplitude},
      {1000, 150.1, 5, -1, -1, amplitude},
      {1000, 1e-9, 5, -1, -1, amplitude},
      {1000, 1.2345, 5, -1, -1, amplitude},
      {1000, -1, 5, -1, -1, amplitude},
      {1000, nan, 5, -1, -1, amplitude},
      {1000, 0.9995, 5, -1, -1, wide},
      {1000, 0.9999, 5, -1, -1, wide},
      {1000, 1, 0, -1, -1, "La tolerancia ha de ser de 1 a 20 %"},
      {0, 0, 21, -1, -1, "La tolerancia ha de ser de 1 a 20 %"},
      {1000, 1, 5, 12, -1, "La sensibilidad de partida no es una de las del osciloscopio"},
      {1000, 1, 5, -2, -1, "La sensibilidad de partida no es una de las del osciloscopio"},
      {1000, 1, 5, 0, 18, "La base de tiempos de partida no es una de las del osciloscopio"},
      {0, 0, 5, 0, -2, "La base de tiempos de partida no es una de las del osciloscopio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frequency << " Hz, " << c.amplitude << " V");
    const display::Result<Practice> made =
        frontends::MakePractice(c.frequency, c.amplitude, c.tolerance, c.volt_idx, c.time_idx);
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.failure().message, c.why);
  }
}

// The digits of the mantissa are written as they stand and the point is placed by the exponent. A
// positive exponent appends zeros (25e2 is 2500); a negative one puts the point inside the digits
// (1234e-3 is 1.234) or pads with zeros after a leading `0.` (1e-8). Nothing is reduced, so 10e-1
// stays 1.0. Plain digits matter because PracticeKeys types this text key by key.
TEST(PracticeDecimal, WrittenPlainlyWithoutAnExponent) {
  struct Case {
    PracticeNumber number;
    const char* text;
  } cases[] = {
      {{2500, 0}, "2500"},   {{25, 2}, "2500"},          {{2, 5}, "200000"},
      {{15, -1}, "1.5"},     {{1234, -3}, "1.234"},      {{1, -8}, "0.00000001"},
      {{9999, -2}, "99.99"}, {{9999, -4}, "0.9999"},     {{10, -1}, "1.0"},
      {{0, 0}, "0"},         {{9999, 7}, "99990000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(frontends::DecimalText(c.number), c.text);
}

std::deque<std::string> Keys(std::string_view script) {
  auto steps = display::ParseKeyScript(script);
  // Not an ASSERT, which can't be used in a function that returns a value; the early return below
  // keeps a failed result from being dereferenced.
  EXPECT_TRUE(steps.ok());
  std::deque<std::string> keys;
  if (!steps) return keys;
  // A step is a variant, and std::get throws if it holds something other than a key string. The
  // scripts given here contain only keys.
  for (display::KeyStep& step : *steps) keys.push_back(std::get<std::string>(std::move(step)));
  return keys;
}

// The arrows are relative to the instrument's starting indices, 6 for the sensitivity and 11 for
// the time base, so a practice asking for exactly these gets no arrows. Index 9 takes 9 - 6 = 3
// times Up, and time index 0 takes 11 times Left. The sensitivity's arrows come before the time
// base's, and a setting of -1 adds none.
TEST(PracticeKeys, TheSignalThenTheArrowsToTheStartingSettings) {
  struct Case {
    Practice practice;
    const char* script;
  } cases[] = {
      {Signal({2500, 0}, {15, -1}), "F2500<Enter>T1.5<Enter>"},
      {Signal({25, 2}, {1, -8}, 5, 6, 11), "F2500<Enter>T0.00000001<Enter>"},
      {Signal({1, 0}, {15, 1}, 5, 9, -1), "F1<Enter>T150<Enter><Up><Up><Up>"},
      {Signal({1, 0}, {15, 1}, 5, 0, 17),
       "F1<Enter>T150<Enter><Down><Down><Down><Down><Down><Down>"
       "<Right><Right><Right><Right><Right><Right>"},
      {Signal({1, 0}, {15, 1}, 5, 11, 0),
       "F1<Enter>T150<Enter><Up><Up><Up><Up><Up>"
       "<Left><Left><Left><Left><Left><Left><Left><Left><Left><Left><Left>"},
      {Signal({1, 0}, {15, 1}, 5, -1, 12), "F1<Enter>T150<Enter><Right>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(frontends::PracticeKeys(c.practice), Keys(c.script));
  }
}

// The instrument, given the keys, holds the practice's signal as InputNumber reads its decimal
// and stands at its starting settings.
TEST(PracticeKeys, SetTheInstrumentUp) {
  // All the sensitivities, and -1 for none, are combined with time bases at both ends, at the
  // default 11 and on either side of it.
  for (int volt_idx = -1; volt_idx < app::kVoltSteps; ++volt_idx) {
    for (const int time_idx : {-1, 0, 5, 11, 15, 16, 17}) {
      SCOPED_TRACE(testing::Message() << volt_idx << ", " << time_idx);
      const Practice practice = Signal({1234, -3}, {9999, -6}, 5, volt_idx, time_idx);
      // The keys move the settings by steps while the checks below expect fixed indices, so the
      // loop holds only if each session starts again from 6 and 11 and not from where the last one
      // ended.
      testing_support::RunSession(frontends::PracticeKeys(practice));
      // 1234e-3 Hz and 9999e-6 Vpp, compared exactly with the nearest floats: typing the decimal
      // may not lose even the last bit.
      EXPECT_EQ(app::FrequencyHz, 1.234f);
      EXPECT_EQ(app::AmplitudeVpp, 0.009999f);
      EXPECT_EQ(app::VoltIdx, volt_idx < 0 ? 6 : volt_idx);
      EXPECT_EQ(app::TimeIdx, time_idx < 0 ? 11 : time_idx);
    }
  }
}

TEST(PracticeDraw, LogUniformToTwoSignificantDigitsWithinTheRanges) {
  constexpr int kDraws = 20000;
  // Draws in each decade of the frequency's five and of the amplitude's first four (from 10 mV).
  int frequency_decades[5] = {};
  int amplitude_decades[4] = {};
  double lowest[2] = {1e9, 1e9};
  double highest[2] = {0, 0};
  for (std::uint32_t seed = 0; seed < kDraws; ++seed) {
    // The product wraps modulo 2^32, and as the multiplier is odd, different seeds stay different.
    // The draws are spread over the seed range yet are the same on each run, so the statistical
    // limits below can't fail by chance.
    const Practice practice = frontends::DrawPractice(Signal({}, {}, 9, 2, 14), seed * 2654435761u);
    // The result is an ordinary practice with a signal of its own; tolerance and settings are
    // taken over from the random one.
    ASSERT_FALSE(practice.random());
    EXPECT_EQ(practice.tolerance_percent, 9);
    EXPECT_EQ(practice.volt_idx, 2);
    EXPECT_EQ(practice.time_idx, 14);
    // Index into `lowest` and `highest`: 0 for the frequency, 1 for the amplitude, in the order of
    // the loop's list.
    int quantity = 0;
    for (const PracticeNumber number : {practice.frequency, practice.amplitude}) {
      // Two significant digits, and not a zero at the mantissa's end that could go.
      ASSERT_GT(number.mantissa, 0);
      ASSERT_LT(number.mantissa, 100) << number.mantissa << "e" << number.exponent;
      // A multiple of ten has a shorter form: 20e1 has to be given as 2e2.
      ASSERT_NE(number.mantissa % 10, 0);
      const double value = std::strtod(frontends::DecimalText(number).c_str(), nullptr);
      lowest[quantity] = std::min(lowest[quantity], value);
      highest[quantity] = std::max(highest[quantity], value);
      ++quantity;
    }
    // Each drawn signal must also lie within what a code can carry, including the gap just below 1
    // Vpp that decoding refuses.
    ASSERT_EQ(DecodePractice(EncodePractice(practice)).value(), practice);
    const double frequency =
        std::strtod(frontends::DecimalText(practice.frequency).c_str(), nullptr);
    const double amplitude =
        std::strtod(frontends::DecimalText(practice.amplitude).c_str(), nullptr);
    // The whole part of the logarithm is the decade: 2500 Hz has 3.4 and counts in decade 3.
    // Exactly 100000 Hz would give 5, past the array's end, so it is counted with the last decade.
    ++frequency_decades[std::min(4, static_cast<int>(std::floor(std::log10(frequency))))];
    // Amplitudes from 100 to 150 Vpp fill only part of a decade and are left out of the count. The
    // others are shifted by 2, so that 0.01 V, with logarithm -2, falls in element 0.
    if (amplitude < 100)
      ++amplitude_decades[static_cast<int>(std::floor(std::log10(amplitude))) + 2];
  }
  EXPECT_GE(lowest[0], 1);
  // Draws stop at 100000 Hz, five whole decades, although a practice may give up to 200000 Hz.
  EXPECT_LE(highest[0], 100000);
  EXPECT_GE(lowest[1], 0.01);
  EXPECT_LE(highest[1], 150);
  // Both ends come up, and every decade about as often as the others.
  EXPECT_LT(lowest[0], 1.1);
  // Together with the limits above, this shows that the draws come close to the ends of their
  // ranges and don't just stay inside them.
  EXPECT_GT(highest[0], 90000);
  EXPECT_LT(lowest[1], 0.011);
  EXPECT_GT(highest[1], 140);
  // 20000 draws over five decades make 4000 in each, with 400 allowed either way.
  for (const int count : frequency_decades) EXPECT_NEAR(count, kDraws / 5.0, kDraws / 50.0);
  for (const int count : amplitude_decades) {
    // The range from 0.01 to 150 Vpp spans log10(15000) = 4.176 decades, so a whole decade expects
    // about 4789 draws, again give or take 400.
    EXPECT_NEAR(count, kDraws / 4.176, kDraws / 50.0);
  }
}

// The draw depends on the seed alone, so a practice can be repeated from it. A practice that
// already has a signal comes back unchanged, its tolerance and settings included.
TEST(PracticeDraw, TheSameSeedTheSameSignalAndAGivenSignalStays) {
  const Practice random = Signal({}, {}, 5, -1, -1);
  EXPECT_EQ(frontends::DrawPractice(random, 12345), frontends::DrawPractice(random, 12345));
  EXPECT_NE(frontends::DrawPractice(random, 12345), frontends::DrawPractice(random, 12346));
  const Practice given = Signal({2500, 0}, {15, -1}, 3, 1, 2);
  EXPECT_EQ(frontends::DrawPractice(given, 12345), given);
}

// Judged against the float the instrument holds, its tolerance's edges included.
TEST(PracticeJudge, AtTheEdgesOfTheTolerance) {
  // The directions for nextafter, which steps to the adjacent double and so tests the edge as
  // finely as a double allows. They also serve as infinite answers further down.
  const double down = -std::numeric_limits<double>::infinity();
  const double up = std::numeric_limits<double>::infinity();
  struct Case {
    Practice practice;
    Measured quantity;
    double answer;
    int judged;
  } cases[] = {
      // 2500 Hz within 1 %: 2475 to 2525.
      {Signal({2500, 0}, {15, -1}, 1), Measured::kFrequency, 2500, 0},
      {Signal({2500, 0}, {15, -1}, 1), Measured::kFrequency, 2475, 0},
      {Signal({2500, 0}, {15, -1}, 1), Measured::kFrequency, std::nextafter(2475.0, down), -1},
      {Signal({2500, 0}, {15, -1}, 1), Measured::kFrequency, 2525, 0},
      {Signal({2500, 0}, {15, -1}, 1), Measured::kFrequency, std::nextafter(2525.0, up), 1},
      // 1.5 V within 20 %: 1.2 to 1.8, the doubles nearest to them.
      {Signal({2500, 0}, {15, -1}, 20), Measured::kAmplitude, 1.2, 0},
      {Signal({2500, 0}, {15, -1}, 20), Measured::kAmplitude, std::nextafter(1.2, down), -1},
      {Signal({2500, 0}, {15, -1}, 20), Measured::kAmplitude, 1.8, 0},
      {Signal({2500, 0}, {15, -1}, 20), Measured::kAmplitude, std::nextafter(1.8, up), 1},
      // The state holds 0.1 as the float 0.100000001490116..., so 5 % below it is a little
      // above 0.095.
      {Signal({1, 0}, {1, -1}, 5), Measured::kAmplitude, 0.095, -1},
      {Signal({1, 0}, {1, -1}, 5), Measured::kAmplitude, 0.0950000015, 0},
      {Signal({1, 0}, {1, -1}, 5), Measured::kAmplitude, 0.105, 0},
      {Signal({1, 0}, {1, -1}, 5), Measured::kAmplitude, 0.1050000016, 1},
      {Signal({1, 0}, {1, -1}, 5), Measured::kFrequency, 0.5, -1},
      {Signal({1, 0}, {1, -1}, 5), Measured::kAmplitude, up, 1},
      {Signal({1, 0}, {1, -1}, 5), Measured::kAmplitude, down, -1},
      {Signal({1, 0}, {1, -1}, 5), Measured::kAmplitude, std::nan(""), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // The verdict is -1 for too low, 0 for within the tolerance and 1 for too high; NaN counts as
    // too low. The row asking for a frequency of 0.5 shows that the right quantity is used:
    // against 1 Hz it is low, while against the amplitude of 0.1 it would be high.
    EXPECT_EQ(frontends::JudgeAnswer(c.practice, c.quantity, c.answer), c.judged);
  }
}

}  // namespace
