// Numeric pictures: any float through each picture the instrument prints with and through a
// picture of any shape, against a field built from the C library's exact decimal expansion; and
// the field printed on the graphics surface.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "display/display.h"
#include "display/errors.h"
#include "display/services.h"
#include "display/text/number_format.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/invariants.h"

namespace {

// Digit positions before and after the point, or nothing for a string that is no picture.
struct Shape {
  std::size_t integer = 0;
  bool point = false;
  std::size_t decimals = 0;
};

std::optional<Shape> ShapeOf(std::string_view picture) {
  Shape shape;
  const std::size_t point = picture.find('.');
  const std::string_view before = picture.substr(0, point);
  const std::string_view after =
      point == std::string_view::npos ? std::string_view{} : picture.substr(point + 1);
  if (before.find_first_not_of('#') != std::string_view::npos) return std::nullopt;
  if (after.find_first_not_of('#') != std::string_view::npos) return std::nullopt;
  shape = {before.size(), point != std::string_view::npos, after.size()};
  if (shape.integer + shape.decimals == 0) return std::nullopt;
  return shape;
}

// A float has at most 149 decimals; glibc's printf writes every one of them exactly.
constexpr int kAllDecimals = 160;

std::string Expected(const Shape& shape, float value) {
  if (std::isnan(value)) return "%NAN";
  if (std::isinf(value)) return value < 0 ? "%-INF" : "%INF";
  static char text[64 + kAllDecimals];
  std::snprintf(text, sizeof text, "%.*f", kAllDecimals, std::fabs(static_cast<double>(value)));
  const std::string exact = text;
  const std::size_t point = exact.find('.');
  std::string digits = exact.substr(0, point);  // integer digits, then the kept decimals
  std::string decimals = exact.substr(point + 1);
  if (shape.decimals < decimals.size()) {
    const bool up = decimals[shape.decimals] >= '5';  // the first digit dropped decides
    decimals.resize(shape.decimals);
    digits += decimals;
    if (up) {
      std::size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i == 0) {
        digits.insert(digits.begin(), '1');
      } else {
        ++digits[i - 1];
      }
    }
  } else {
    digits += decimals + std::string(shape.decimals - decimals.size(), '0');
  }
  std::string integer = digits.substr(0, digits.size() - shape.decimals);
  const std::string fraction =
      shape.point ? "." + digits.substr(digits.size() - shape.decimals) : "";
  integer.erase(0, integer.find_first_not_of('0'));
  const bool negative = value < 0;
  const std::string sign = negative ? "-" : "";
  if (shape.integer < sign.size() || integer.size() > shape.integer - sign.size()) {
    return "%" + sign + (integer.empty() ? "0" : integer) + fraction;
  }
  if (integer.empty() && shape.integer > sign.size()) integer = "0";
  return std::string(shape.integer - sign.size() - integer.size(), ' ') + sign + integer + fraction;
}

void Check(std::string_view picture, float value) {
  const std::optional<std::string> field = display::FormatNumber(picture, value);
  const std::optional<Shape> shape = ShapeOf(picture);
  FUZZ_CHECK(field.has_value() == shape.has_value());
  if (!field) return;
  const std::string expected = Expected(*shape, value);
  if (*field != expected) {
    std::fprintf(stderr, "picture \"%.*s\", value %.9g: \"%s\", expected \"%s\"\n",
                 static_cast<int>(picture.size()), picture.data(), static_cast<double>(value),
                 field->c_str(), expected.c_str());
  }
  FUZZ_CHECK(*field == expected);
  FUZZ_CHECK(field->front() == '%' || field->size() == picture.size());
}

// No front-end is needed to draw: nothing here waits or reads a key.
void PrintOnPanel(std::string_view picture, float value) {
  display::SetGraphicsMode();
  display::SetCursor(12, 70);
  try {
    display::PrintFormatted(picture, value);
  } catch (const display::FatalError& e) {
    // Only a string that is no picture is refused.
    FUZZ_CHECK(e.code == display::kIllegalFunctionCall && !ShapeOf(picture));
    return;
  }
  FUZZ_CHECK(testing_support::AllColours(display::services().screen.pixels));
}

}  // namespace

// The input: four bytes of a float's bits, then a picture.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::uint32_t bits = 0;
  std::memcpy(&bits, data, 4);
  const float value = std::bit_cast<float>(bits);
  const std::string_view picture(reinterpret_cast<const char*>(data) + 4, size - 4);
  for (std::string_view used : {"######", "###.#", "####", "###"}) Check(used, value);
  Check(picture, value);
  PrintOnPanel(picture, value);
  return 0;
}
