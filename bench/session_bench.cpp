// Whole headless sessions of the built program, as a user runs them, each ending with a
// screenshot: wall time from the start of the process to its exit, and its peak memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>  // environ: the C++ compilers define _GNU_SOURCE, under which glibc declares it

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// 200 key commands: in each round of 20, the time base and the sensitivity stepped four or five
// times each way, a frequency and an amplitude typed.
std::string TwoHundredCommands() {
  std::string keys;
  for (int round = 0; round < 10; ++round) {
    for (int i = 0; i < 4; ++i) keys += "<Right>";
    for (int i = 0; i < 4; ++i) keys += "<Up>";
    for (int i = 0; i < 5; ++i) keys += "<Left>";
    for (int i = 0; i < 5; ++i) keys += "<Down>";
    keys += "F" + std::to_string(500 + 1500 * round) + "<Enter>";
    keys += "T" + std::to_string(1 + round) + ".5<Enter>";
  }
  return keys;
}

// Runs the program once and waits for it; returns its peak resident memory in bytes, or a
// negative number when it did not run and exit normally.
double RunOnce(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return static_cast<double>(usage.ru_maxrss) * 1024;
}

void HeadlessSession(benchmark::State& state, const std::string& keys) {
  const std::string screenshot =
      (std::filesystem::temp_directory_path() / "osc_bench_session.png").string();
  const std::vector<std::string> args = {OSC_BINARY, "--headless",   "--keys",
                                         keys,       "--screenshot", screenshot};
  double peak = 0;
  for (auto _ : state) {
    const double bytes = RunOnce(args);
    if (bytes < 0) {
      state.SkipWithError("the program did not run to its end");
      break;
    }
    peak = std::max(peak, bytes);
  }
  std::filesystem::remove(screenshot);
  state.counters["peak_memory_MB"] = peak / (1024 * 1024);
}

BENCHMARK_CAPTURE(HeadlessSession, start_up, std::string())
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HeadlessSession, 200_commands, TwoHundredCommands())
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
