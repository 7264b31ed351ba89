#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "display/frontend.h"

namespace display {

// A front-end that wraps another and passes every call on to it: the base of the decorators,
// which each take over only the calls they change.
class FrontendDecorator : public Frontend {
 public:
  explicit FrontendDecorator(Frontend& inner) : inner_(inner) {}

  void Present(const Screen& screen) override { inner_.Present(screen); }
  std::string ReadKey(const Screen& screen) override { return inner_.ReadKey(screen); }
  std::uint64_t Ticks() override { return inner_.Ticks(); }
  void WaitForTick(std::uint64_t tick, const Screen& screen) override {
    inner_.WaitForTick(tick, screen);
  }
  Status RunCommand(std::string_view command, Screen& screen) override {
    return inner_.RunCommand(command, screen);
  }
  void End(const Screen& screen) override { inner_.End(screen); }

 protected:
  Frontend& inner() { return inner_; }

 private:
  Frontend& inner_;
};

}  // namespace display
