// Placeholder until the text screen dump is written.
#include "display/text_dump.h"

namespace display {

std::string TextScreenAsUtf8(const TextScreen&, bool) { return ""; }

}  // namespace display
