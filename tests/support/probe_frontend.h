#pragma once

// A headless front-end with a key script that lets a test look at, or scribble on, the screen while
// a session runs.

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "display/services.h"
#include "tests/support/scripted_headless.h"

namespace testing_support {

class ProbeFrontend : public ScriptedHeadless {
 public:
  using Probe = std::function<void(display::Screen&)>;

  explicit ProbeFrontend(const std::deque<std::string>& keys = {})
      : ScriptedHeadless(keys), key_count_(keys.size()) {}

  // Runs `probe` on the screen just before the program reads the key with this index (from 0);
  // the index that equals the number of keys is the wait after the last one.
  void BeforeKey(std::size_t index, Probe probe) { probes_[index] = std::move(probe); }

  std::string ReadKey(const display::Screen& screen) override {
    const auto probe = probes_.find(key_count_ - keys_left());
    if (probe != probes_.end()) {
      probe->second(display::services().screen);
      probes_.erase(probe);
    }
    return ScriptedHeadless::ReadKey(screen);
  }

  // Every wait for a tick, with the text screen as it stood then.
  void WaitForTick(std::uint64_t tick, const display::Screen& screen) override {
    waits.push_back(screen.text);
    ScriptedHeadless::WaitForTick(tick, screen);
  }

  // Every command run, with the mode of the screen it ran on.
  display::Status RunCommand(std::string_view command, display::Screen& screen) override {
    commands.push_back({std::string(command), screen.mode});
    return ScriptedHeadless::RunCommand(command, screen);
  }

  struct Command {
    std::string line;
    display::Mode mode;
  };
  std::vector<display::TextScreen> waits;
  std::vector<Command> commands;

 private:
  std::size_t key_count_;
  std::map<std::size_t, Probe> probes_;
};

}  // namespace testing_support
