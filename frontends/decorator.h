#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "display/frontend.h"

namespace frontends {

// A front-end that wraps another and passes every call on to it: the base of the decorators,
// which each take over only the calls they change.
class FrontendDecorator : public display::Frontend {
 public:
  explicit FrontendDecorator(display::Frontend& inner) : inner_(inner) {}

  void Present(const display::Screen& screen) override { inner_.Present(screen); }
  std::string ReadKey(const display::Screen& screen) override { return inner_.ReadKey(screen); }
  std::uint64_t Ticks() override { return inner_.Ticks(); }
  void WaitForTick(std::uint64_t tick, const display::Screen& screen) override {
    inner_.WaitForTick(tick, screen);
  }
  display::Status RunCommand(std::string_view command, display::Screen& screen) override {
    return inner_.RunCommand(command, screen);
  }
  void End(const display::Screen& screen) override { inner_.End(screen); }
  std::optional<display::Failure> Fault() const override { return inner_.Fault(); }

 protected:
  display::Frontend& inner() { return inner_; }

 private:
  display::Frontend& inner_;
};

}  // namespace frontends
