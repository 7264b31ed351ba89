#include "cli/key_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "display/input/key_script.h"
#include "display/input/key_script_error.h"

namespace cli {

namespace {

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
  if (!keys) return display::Failure{display::KeyScriptErrorText(where, script, keys.failure())};
  return std::move(*keys);
}

}  // namespace cli
