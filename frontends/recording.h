#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "display/frontend.h"

namespace display {

// Passes everything on to the front-end that runs and hands each key the program reads, in its
// key-script form, to `write` at once, an Enter ending a line, so that --keys-file replays the
// session. Every key has a form (KeyScriptForm), so none is left out.
class RecordingFrontend : public Frontend {
 public:
  using Write = std::function<void(std::string_view form)>;

  RecordingFrontend(Frontend& inner, Write write) : inner_(inner), write_(std::move(write)) {}

  void Present(const Screen& screen) override { inner_.Present(screen); }
  std::string ReadKey(const Screen& screen) override;
  std::uint64_t Ticks() override { return inner_.Ticks(); }
  void WaitForTick(std::uint64_t tick, const Screen& screen) override {
    inner_.WaitForTick(tick, screen);
  }
  int RunCommand(std::string_view command, Screen& screen) override {
    return inner_.RunCommand(command, screen);
  }
  void End(const Screen& screen) override { inner_.End(screen); }

 private:
  Frontend& inner_;
  Write write_;
};

}  // namespace display
