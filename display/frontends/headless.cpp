#include "display/frontends/headless.h"

#include "display/errors.h"

namespace display {

std::string HeadlessFrontend::ReadKey(const Screen&) {
  // The program is waiting for a key and nobody is there to press one: the session is over.
  if (keys_.empty()) throw SessionEnded{};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

int HeadlessFrontend::RunCommand(std::string_view, Screen&) { return kFileNotFound; }

}  // namespace display
