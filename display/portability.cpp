#include "display/portability.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace display {

namespace {

// A natural number of any size: 32-bit limbs, least significant first, no leading zero limb.
class Natural {
 public:
  explicit Natural(std::uint32_t value = 0) {
    if (value != 0) limbs_.push_back(value);
  }

  // *this = *this * factor + addend.
  void MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  void MultiplyByPowerOfTen(std::int64_t power) {
    for (; power >= 9; power -= 9) MultiplyAdd(1'000'000'000, 0);
    std::uint32_t rest = 1;
    for (; power > 0; --power) rest *= 10;
    MultiplyAdd(rest, 0);
  }

  void ShiftLeft(std::int64_t bits) {
    if (limbs_.empty() || bits == 0) return;
    const auto whole = static_cast<std::size_t>(bits / 32);
    const int part = static_cast<int>(bits % 32);
    if (part != 0) {
      std::uint32_t carry = 0;
      for (std::uint32_t& limb : limbs_) {
        const std::uint32_t next = limb >> (32 - part);
        limb = (limb << part) | carry;
        carry = next;
      }
      if (carry != 0) limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), whole, 0);
  }

  void ShiftRightOne() {
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint32_t high = i + 1 < limbs_.size() ? limbs_[i + 1] << 31 : 0;
      limbs_[i] = (limbs_[i] >> 1) | high;
    }
    Trim();
  }

  // *this -= other, which is at most *this.
  void Subtract(const Natural& other) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      std::int64_t difference = std::int64_t{limbs_[i]} - borrow;
      if (i < other.limbs_.size()) difference -= other.limbs_[i];
      borrow = difference < 0 ? 1 : 0;
      limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
    }
    Trim();
  }

  std::int64_t BitLength() const {
    if (limbs_.empty()) return 0;
    std::int64_t bits = static_cast<std::int64_t>(limbs_.size() - 1) * 32;
    for (std::uint32_t top = limbs_.back(); top != 0; top >>= 1) ++bits;
    return bits;
  }

  // Negative, zero or positive as *this is below, equal to or above other.
  int Compare(const Natural& other) const {
    if (limbs_.size() != other.limbs_.size()) return limbs_.size() < other.limbs_.size() ? -1 : 1;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      if (limbs_[i] != other.limbs_[i]) return limbs_[i] < other.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  std::vector<std::uint32_t> limbs_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Significant digits kept. Every number halfway between two neighbouring floats is written
// exactly with fewer than 120 significant digits, so a longer number can be cut here and a 1
// written after the cut for whatever non-zero digits followed: the cut number lies on the same
// side of every halfway point as the whole one, and rounds the same.
constexpr std::size_t kKeptDigits = 800;

// Exponents are read only up to this magnitude; any number with a larger one is far out of
// range, or zero.
constexpr std::int64_t kExponentLimit = 1'000'000'000;

// Floats: 24-bit significands, the smallest subnormal 2^-149, the largest finite below 2^128.
constexpr int kSignificandBits = 24;
constexpr int kLeastExponent = -149;    // of the last place of a subnormal
constexpr int kGreatestExponent = 104;  // of the last place of the largest binade

// floor(numerator / (denominator * 2^exponent)), and how twice the remainder compares with the
// divisor: negative, zero or positive as the number lies below, on or above the halfway point to
// the next significand.
struct Quotient {
  std::uint32_t significand = 0;
  int remainder = 0;
};

Quotient Divide(Natural numerator, Natural denominator, std::int64_t exponent) {
  if (exponent < 0) {
    numerator.ShiftLeft(-exponent);
  } else {
    denominator.ShiftLeft(exponent);
  }
  // Long division one bit at a time; the quotient has at most 25 bits.
  Quotient quotient;
  Natural step = denominator;
  step.ShiftLeft(kSignificandBits);
  for (int bit = kSignificandBits; bit >= 0; --bit) {
    if (numerator.Compare(step) >= 0) {
      numerator.Subtract(step);
      quotient.significand |= std::uint32_t{1} << bit;
    }
    step.ShiftRightOne();
  }
  numerator.ShiftLeft(1);
  quotient.remainder = numerator.Compare(denominator);
  return quotient;
}

// A number in the plain form as its significant digits (no leading or trailing zero) and the
// power of ten of the last of them: the number is digits * 10^power.
struct Decimal {
  std::string digits;
  std::int64_t power = 0;
};

// Appends the digits that start at `at` to `decimal`, leading zeros left out; counts them down
// from the power when they follow the point. Returns where they end.
const char* ScanDigits(const char* at, const char* last, bool after_point, Decimal& decimal,
                       bool& any_digit) {
  for (; at != last && IsDigit(*at); ++at) {
    any_digit = true;
    if (!decimal.digits.empty() || *at != '0') decimal.digits += *at;
    if (after_point) --decimal.power;
  }
  return at;
}

// Reads the whole of [first, last) in the plain form; std::errc::invalid_argument when it is not.
std::errc ScanPlainDecimal(const char* first, const char* last, Decimal& decimal) {
  bool any_digit = false;
  const char* at = ScanDigits(first, last, false, decimal, any_digit);
  if (at != last && *at == '.') at = ScanDigits(at + 1, last, true, decimal, any_digit);
  if (!any_digit) return std::errc::invalid_argument;
  if (at != last && *at == 'e') {
    ++at;
    const bool negative = at != last && *at == '-';
    if (negative) ++at;
    if (at == last) return std::errc::invalid_argument;
    std::int64_t exponent = 0;
    for (; at != last && IsDigit(*at); ++at) {
      exponent = std::min(exponent * 10 + (*at - '0'), kExponentLimit);
    }
    decimal.power += negative ? -exponent : exponent;
  }
  if (at != last) return std::errc::invalid_argument;
  // Trailing zeros only raise the power.
  while (!decimal.digits.empty() && decimal.digits.back() == '0') {
    decimal.digits.pop_back();
    ++decimal.power;
  }
  return {};
}

// The bits of the float nearest to numerator / denominator (not zero), ties to even; nothing when
// that is not a finite float or rounds to zero.
std::optional<std::uint32_t> NearestFloatBits(const Natural& numerator,
                                              const Natural& denominator) {
  // The number lies at or above 2^(b - 1) and below 2^(b + 1), b the difference of the bit
  // lengths, so the significand floor(number / 2^exponent) has 24 bits, or 25 when the exponent
  // is one too small; a subnormal's exponent stays at the least, its significand shorter.
  const std::int64_t b = numerator.BitLength() - denominator.BitLength();
  std::int64_t exponent = std::max<std::int64_t>(b - kSignificandBits, kLeastExponent);
  Quotient quotient = Divide(numerator, denominator, exponent);
  if (quotient.significand >> kSignificandBits != 0) {
    quotient = Divide(numerator, denominator, ++exponent);
  }

  // To nearest, ties to even; rounding up may carry into the next binade.
  std::uint32_t significand = quotient.significand;
  if (quotient.remainder > 0 || (quotient.remainder == 0 && (significand & 1) != 0)) {
    ++significand;
    if (significand >> kSignificandBits != 0) {
      significand >>= 1;
      ++exponent;
    }
  }
  if (significand == 0 || exponent > kGreatestExponent) return std::nullopt;

  // A subnormal has exponent field 0 and its significand as it is; a normal number the biased
  // exponent above its implicit leading bit.
  constexpr std::uint32_t kImplicitBit = std::uint32_t{1} << (kSignificandBits - 1);
  if (significand < kImplicitBit) return significand;
  return static_cast<std::uint32_t>(exponent - kLeastExponent + 1) << (kSignificandBits - 1) |
         (significand - kImplicitBit);
}

}  // namespace

std::errc ReadPlainFloat(const char* first, const char* last, float& value) {
  Decimal decimal;
  if (const std::errc scanned = ScanPlainDecimal(first, last, decimal); scanned != std::errc{}) {
    return scanned;
  }
  std::string& digits = decimal.digits;
  std::int64_t& power = decimal.power;
  if (digits.empty()) {
    value = 0;
    return {};
  }
  // The power of ten of the leading digit decides the far cases: 10^39 is above the largest
  // float, 10^-46 below half the smallest subnormal.
  const std::int64_t leading_power = power + static_cast<std::int64_t>(digits.size()) - 1;
  if (leading_power > 38 || leading_power < -46) return std::errc::result_out_of_range;
  if (digits.size() > kKeptDigits) {
    power += static_cast<std::int64_t>(digits.size() - kKeptDigits) - 1;
    digits.resize(kKeptDigits);
    digits += '1';
  }

  // The number is numerator / denominator, both whole.
  Natural numerator;
  for (char c : digits) numerator.MultiplyAdd(10, static_cast<std::uint32_t>(c - '0'));
  Natural denominator(1);
  if (power >= 0) {
    numerator.MultiplyByPowerOfTen(power);
  } else {
    denominator.MultiplyByPowerOfTen(-power);
  }
  const std::optional<std::uint32_t> bits = NearestFloatBits(numerator, denominator);
  if (!bits) return std::errc::result_out_of_range;
  static_assert(sizeof(float) == sizeof *bits);
  std::memcpy(&value, &*bits, sizeof value);
  return {};
}

}  // namespace display
