#include "frontends/recording.h"

#include "display/input/key_script.h"
#include "display/input/keys.h"

namespace frontends {

using display::KeyScriptForm;
using display::KeyString;
using display::NamedKey;
using display::Screen;

std::string RecordingFrontend::ReadKey(const Screen& screen) {
  std::string key = inner().ReadKey(screen);
  if (key.empty()) return key;
  std::string form = KeyScriptForm(key);
  if (key == KeyString(NamedKey::kEnter)) form += '\n';
  // Handed on at once, so that the keys are kept however the program ends.
  write_(form);
  return key;
}

}  // namespace frontends
