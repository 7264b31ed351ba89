#include "cli/key_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "display/input/key_script.h"
#include "display/text/utf8.h"

namespace cli {

namespace {

// Characters of context shown on each side of the offending place.
constexpr int kContext = 30;

display::Result<std::string> ReadFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rbe");
  if (file == nullptr) {
    return display::Failure{"no se puede leer el guion " + path + ": " + std::strerror(errno)};
  }
  std::string text;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) {
    return display::Failure{"no se puede leer el guion " + path + ": " + std::strerror(error)};
  }
  return text;
}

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
    const display::Utf8Character c = display::DecodeUtf8(script, at);
    std::string text = "?";
    if (c.length != 0 && c.code_point >= 0x20 && c.code_point != 0x7F) {
      text.clear();
      display::AppendUtf8(text, c.code_point);
    }
    shown.push_back({at, text});
    at += c.length == 0 ? 1 : c.length;
  }
  return shown;
}

// "where, byte N: message" with the line of the script around the place and a mark under it.
std::string Place(std::string_view where, std::string_view script,
                  const display::KeyScriptError& error) {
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

}  // namespace

display::Result<std::deque<std::string>> LoadKeys(const Options& options) {
  std::string script;
  std::string where;
  if (options.keys) {
    script = *options.keys;
    where = "--keys";
  } else if (options.keys_file) {
    display::Result<std::string> text = ReadFile(*options.keys_file);
    if (!text) return text.failure();
    script = std::move(*text);
    where = *options.keys_file;
  } else {
    return std::deque<std::string>{};
  }
  display::Result<std::deque<std::string>, display::KeyScriptError> keys =
      display::ParseKeyScript(script);
  if (!keys) return display::Failure{Place(where, script, keys.failure())};
  return std::move(*keys);
}

}  // namespace cli
