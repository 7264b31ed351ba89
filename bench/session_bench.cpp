// Whole headless sessions of the built program, as a user runs them, each ending with a
// screenshot: wall time from the start of the process to its exit, and its peak memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>  // environ: the C++ compilers define _GNU_SOURCE, under which glibc declares it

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

// Runs the program once and waits for it, with descriptor 3 on `report` when that is not -1;
// false when it did not run and exit normally.
bool RunOnce(const std::vector<std::string>& args, int report = -1) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (report >= 0) posix_spawn_file_actions_adddup2(&actions, report, 3);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The program's peak resident memory in bytes, from one run through OSC_EXEC (bench/startup/),
// which tells it on descriptor 3; negative when it did not run. What the system gives for a child
// of this process counts the memory it had before it became the program: this benchmark's own.
double PeakMemory(std::vector<std::string> args) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  args.insert(args.begin(), OSC_EXEC);
  const bool ran = RunOnce(args, fds[1]);
  close(fds[1]);
  std::string said;
  char buffer[64];
  for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) {
    said.append(buffer, static_cast<std::size_t>(got));
  }
  close(fds[0]);
  if (!ran || said.empty()) return -1;
  return std::stod(said) * 1024;
}

void HeadlessSession(benchmark::State& state, const std::string& keys) {
  const std::string screenshot =
      (std::filesystem::temp_directory_path() / "osc_bench_session.png").string();
  const std::vector<std::string> args = {OSC_BINARY, "--headless",   "--keys",
                                         keys,       "--screenshot", screenshot};
  for (auto _ : state) {
    if (!RunOnce(args)) {
      state.SkipWithError("the program did not run to its end");
      break;
    }
  }
  const double peak = PeakMemory(args);
  std::filesystem::remove(screenshot);
  if (peak < 0) state.SkipWithError("the program did not run to its end");
  state.counters["peak_memory_MB"] = peak / (1024 * 1024);
}

BENCHMARK_CAPTURE(HeadlessSession, start_up, std::string())
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HeadlessSession, 200_commands, TwoHundredCommands())
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
