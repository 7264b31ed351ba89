#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "display/frontend.h"

namespace display {

// No window and no terminal: keys come from a script, time from a virtual tick clock that
// advances only when the program waits, so a session runs as fast as it can be computed.
class HeadlessFrontend : public Frontend {
 public:
  explicit HeadlessFrontend(std::deque<std::string> keys = {}) : keys_(std::move(keys)) {}

  void Present(const Screen&) override {}
  std::string ReadKey(const Screen& screen) override;
  std::uint64_t Ticks() override { return ticks_; }
  void WaitForTick(std::uint64_t tick, const Screen&) override {
    if (tick > ticks_) ticks_ = tick;
  }
  int RunCommand(std::string_view command, Screen& screen) override;
  void End(const Screen&) override {}

  // Keys still waiting in the script.
  std::size_t keys_left() const { return keys_.size(); }

 private:
  std::deque<std::string> keys_;
  std::uint64_t ticks_ = 0;
};

}  // namespace display
