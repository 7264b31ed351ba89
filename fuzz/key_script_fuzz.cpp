// Key scripts as the command line reads them: any bytes either give key strings or a message
// that points into the script.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/key_input.h"
#include "display/input/key_script.h"
#include "display/text/utf8.h"
#include "fuzz/fuzz_support.h"

namespace {

bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const display::Utf8Character c = display::DecodeUtf8(text, at);
    if (c.length == 0) return false;
    at += c.length;
  }
  return true;
}

// A key string is one byte, or byte 0 and a scan code.
bool IsKeyString(const std::string& key) {
  return key.size() == 1 || (key.size() == 2 && key[0] == '\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  display::KeyScriptError error;
  const auto keys = display::ParseKeyScript(script, error);

  // The command line's message, with the script's line around the place, is what the user reads:
  // it must be text, whatever the script was.
  cli::Options options;
  options.keys = script;
  std::string message;
  const auto loaded = cli::LoadKeys(options, message);
  FUZZ_CHECK(loaded.has_value() == keys.has_value());

  if (!keys) {
    FUZZ_CHECK(error.offset < script.size());
    FUZZ_CHECK(!error.message.empty() && IsUtf8(error.message));
    FUZZ_CHECK(!message.empty() && IsUtf8(message));
    return 0;
  }
  FUZZ_CHECK(*loaded == *keys);
  // Recording writes each key in its script form; replaying that gives the same keys.
  std::string replay;
  for (const std::string& key : *keys) {
    FUZZ_CHECK(IsKeyString(key));
    const std::string form = display::KeyScriptForm(key);
    FUZZ_CHECK(!form.empty());
    replay += form;
  }
  const auto replayed = display::ParseKeyScript(replay, error);
  FUZZ_CHECK(replayed.has_value() && *replayed == *keys);
  return 0;
}
