#include "frontends/recording.h"

#include "display/input/key_script.h"
#include "display/input/keys.h"

namespace display {

std::string RecordingFrontend::ReadKey(const Screen& screen) {
  std::string key = inner_.ReadKey(screen);
  if (key.empty()) return key;
  // An extended key without a name in the script has no form and is left out.
  std::string form = KeyScriptForm(key);
  if (key == KeyString(NamedKey::kEnter)) form += '\n';
  // Written at once, so that the keys are kept however the program ends.
  std::fputs(form.c_str(), file_);
  std::fflush(file_);
  return key;
}

}  // namespace display
