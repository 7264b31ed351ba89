#include "display/input/key_script_error.h"

#include <algorithm>
#include <vector>

#include "display/text/utf8.h"

namespace display {

namespace {

// Characters of context shown on each side of the offending place.
constexpr int kContext = 30;

// The characters of a stretch of script, each with the byte it starts at. Bytes that are not
// UTF-8 and control characters count as one character each and show as '?', so that the mark
// below stands under the right one.
struct Shown {
  std::size_t offset;
  std::string text;
};

std::vector<Shown> Characters(std::string_view script, std::size_t from, std::size_t to) {
  std::vector<Shown> shown;
  for (std::size_t at = from; at < to;) {
    const Utf8Character c = DecodeUtf8(script, at);
    std::string text = "?";
    if (c.length != 0 && c.code_point >= 0x20 && c.code_point != 0x7F) {
      text.clear();
      AppendUtf8(text, c.code_point);
    }
    shown.push_back({at, text});
    at += c.length == 0 ? 1 : c.length;
  }
  return shown;
}

}  // namespace

std::string KeyScriptErrorText(std::string_view where, std::string_view script,
                               const KeyScriptError& error) {
  const std::size_t offset = error.offset;
  const std::size_t line_start = [&] {
    const std::size_t end = script.find_last_of("\r\n", offset == 0 ? 0 : offset - 1);
    return offset == 0 || end == std::string_view::npos ? 0 : end + 1;
  }();
  const std::size_t line_end = std::min(script.find_first_of("\r\n", offset), script.size());
  const std::vector<Shown> line = Characters(script, line_start, line_end);
  std::size_t mark = 0;
  while (mark < line.size() && line[mark].offset < offset) ++mark;

  std::string text(where);
  if (script.find_first_of("\r\n") != std::string_view::npos) {
    std::size_t row = 1;
    for (std::size_t i = 0; i < line_start; ++i) {
      // A CR LF pair ends one line.
      row += script[i] == '\n' ||
             (script[i] == '\r' && (i + 1 >= script.size() || script[i + 1] != '\n'));
    }
    text += ", l\u00ednea " + std::to_string(row) + ", columna " + std::to_string(mark + 1) +
            " (byte " + std::to_string(offset) + ")";
  } else {
    text += ", byte " + std::to_string(offset);
  }
  text += ": " + error.message + "\n  ";

  const std::size_t first = mark > kContext ? mark - kContext : 0;
  const std::size_t last = std::min(line.size(), mark + kContext + 1);
  if (first > 0) text += "\u2026";
  for (std::size_t i = first; i < last; ++i) text += line[i].text;
  if (last < line.size()) text += "\u2026";
  text += "\n  " + std::string(mark - first + (first > 0 ? 1 : 0), ' ') + "^";
  return text;
}

}  // namespace display
