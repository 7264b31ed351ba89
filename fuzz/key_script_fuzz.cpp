// Key scripts as the command line reads them: any bytes either give key strings or a message
// that points into the script.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <variant>

#include "cli/key_input.h"
#include "display/input/key_script.h"
#include "display/input/keys.h"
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
bool IsKeyString(const std::string& key) { return key.size() == 1 || display::IsExtended(key); }

// The script a few bytes at a time, as a pipe hands it out.
class Pieces : public display::ScriptSource {
 public:
  Pieces(std::string_view text, std::size_t piece) : text_(text), piece_(piece) {}
  display::Result<std::size_t> Read(char* into, std::size_t size) override {
    const std::size_t n = std::min({size, piece_, text_.size()});
    text_.copy(into, n);
    text_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view text_;
  std::size_t piece_;
};

// A refused script: the command line's message, with the script's line around the place, is
// what the user reads; it must be text, whatever the script was, the same however the script was
// read, and short however long the script.
void CheckRefusal(const std::string& script, const display::KeyScriptError& error,
                  const std::string& message, const std::string& streamed) {
  FUZZ_CHECK(error.offset < script.size());
  FUZZ_CHECK(!error.message.empty() && IsUtf8(error.message));
  FUZZ_CHECK(!message.empty() && IsUtf8(message));
  FUZZ_CHECK(streamed == message);
  FUZZ_CHECK(message.size() < 1024);
}

// Recording writes each key in its script form; replaying that gives the same keys. A <Foto> is
// no key and is not recorded.
void CheckRecordingReplays(std::deque<display::KeyStep> keys) {
  std::erase_if(keys, display::IsPicture);
  std::string replay;
  for (const display::KeyStep& step : keys) {
    const std::string& key = std::get<std::string>(step);
    FUZZ_CHECK(IsKeyString(key));
    const std::string form = display::KeyScriptForm(key);
    FUZZ_CHECK(!form.empty());
    replay += form;
  }
  const auto replayed = display::ParseKeyScript(replay);
  FUZZ_CHECK(replayed.ok() && *replayed == keys);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  const auto keys = display::ParseKeyScript(script);
  cli::Options options;
  options.keys = script;
  auto loaded = cli::LoadKeys(options, {});
  FUZZ_CHECK(loaded.ok() == keys.ok());
  // Read as a stream in pieces of any size, the script gives the same verdict and message.
  Pieces pieces(script, 1 + (size > 0 ? data[0] % 7 : 0));
  const auto streamed = display::CheckKeyScript(pieces, "--keys");
  FUZZ_CHECK(streamed.ok() == keys.ok());

  if (!keys) {
    CheckRefusal(script, keys.failure(), loaded.failure().message, streamed.failure().message);
    return 0;
  }
  FUZZ_CHECK(*streamed == keys->size());
  FUZZ_CHECK((*loaded)->Left() == keys->size());
  std::deque<display::KeyStep> replayed_keys;
  for (auto key = (*loaded)->Next(); key; key = (*loaded)->Next()) replayed_keys.push_back(*key);
  FUZZ_CHECK(replayed_keys == *keys);
  CheckRecordingReplays(*keys);
  // Where <Foto> is refused, the script is refused at its first one, and only then.
  const bool has_picture = std::ranges::any_of(*keys, display::IsPicture);
  Pieces again(script, 3);
  const auto refusing = display::CheckKeyScript(again, "--keys", {"no vale aqu\u00ed"});
  FUZZ_CHECK(refusing.ok() != has_picture);
  if (has_picture) FUZZ_CHECK(IsUtf8(refusing.failure().message));
  return 0;
}
