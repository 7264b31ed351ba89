/*
 * Cuts and builds byte strings, with positions counted from 1.
 */
#include "display/display.h"
#include "display/errors.h"

namespace display {

std::string Substring(std::string_view text, int start, int count) {
  if (start < 1 || count < 0) Fail(kIllegalFunctionCall);
  const auto from = static_cast<std::size_t>(start - 1);
  if (from >= text.size()) return "";
  // substr stops at the end of the text: ("abc", 2, 9) gives "bc".
  return std::string(text.substr(from, static_cast<std::size_t>(count)));
}

std::string CharacterFromCode(int code) {
  if (code < 0 || code > 255) Fail(kIllegalFunctionCall);
  return std::string(1, static_cast<char>(code));
}

}  // namespace display
