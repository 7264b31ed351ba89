#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "frontends/decorator.h"

namespace frontends {

// Passes everything on to the front-end that runs and hands each key the program reads, in its
// key-script form, to `write` at once, an Enter ending a line, so that --keys-file replays the
// session. Every key has a form (KeyScriptForm), so none is left out.
class RecordingFrontend : public FrontendDecorator {
 public:
  using Write = std::function<void(std::string_view form)>;
  RecordingFrontend(display::Frontend& inner, Write write)
      : FrontendDecorator(inner), write_(std::move(write)) {}

  std::string ReadKey(const display::Screen& screen) override;

 private:
  Write write_;
};

}  // namespace frontends
