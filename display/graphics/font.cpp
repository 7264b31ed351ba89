/*
 * Finds a code point's byte by binary search, which needs the table sorted by code point.
 */
#include "display/graphics/font.h"

#include <algorithm>

namespace display {

std::optional<std::uint8_t> UnicodeToCp437(char32_t code_point) {
  const UnicodeToCp437Entry* end = kUnicodeToCp437 + kUnicodeToCp437Size;
  const UnicodeToCp437Entry* entry =
      std::lower_bound(kUnicodeToCp437, end, code_point,
                       [](const UnicodeToCp437Entry& e, char32_t c) { return e.code_point < c; });
  // The search stops at the first entry not below code_point, so a missing one yields end or a
  // larger entry.
  if (entry == end || entry->code_point != code_point) return std::nullopt;
  return entry->byte;
}

}  // namespace display
