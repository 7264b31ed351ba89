#pragma once

#include <cstdio>
#include <string>

#include "display/frontend.h"

namespace display {

// Passes everything on to the front-end that runs and writes each key the program reads to a
// file in key-script form, one line per Enter, so that --keys-file replays the session.
class RecordingFrontend : public Frontend {
 public:
  RecordingFrontend(Frontend& inner, std::FILE* file) : inner_(inner), file_(file) {}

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
  std::FILE* file_;
};

}  // namespace display
