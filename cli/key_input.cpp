#include "cli/key_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "display/input/key_script.h"
#include "display/input/key_script_error.h"

namespace cli {

namespace {

bool ReadFile(const std::string& path, std::string& text, std::string& message) {
  std::FILE* file = std::fopen(path.c_str(), "rbe");
  if (file == nullptr) {
    message = "no se puede leer el guion " + path + ": " + std::strerror(errno);
    return false;
  }
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) {
    message = "no se puede leer el guion " + path + ": " + std::strerror(error);
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::deque<std::string>> LoadKeys(const Options& options, std::string& message) {
  std::string script;
  std::string where;
  if (options.keys) {
    script = *options.keys;
    where = "--keys";
  } else if (options.keys_file) {
    if (!ReadFile(*options.keys_file, script, message)) return std::nullopt;
    where = *options.keys_file;
  } else {
    return std::deque<std::string>{};
  }
  display::KeyScriptError error;
  std::optional<std::deque<std::string>> keys = display::ParseKeyScript(script, error);
  if (!keys) message = display::KeyScriptErrorText(where, script, error);
  return keys;
}

}  // namespace cli
