/*
 * Gives tests a view of the live screen's pixels and a way to run built programs as child
 * processes. Picture and CountColour read through Pixels, so they see the surface as it stands at
 * the call. RunProgramFile redirects the child's streams, polls until it ends or its time is up,
 * and only then reads its output files back.
 */
#include "tests/support/testing.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>  // environ: the C++ compilers define _GNU_SOURCE, under which glibc declares it

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "system/child_process.h"

namespace testing_support {

display::Surface& Pixels() { return display::services().screen.pixels; }

std::vector<std::string> Picture(int x, int y, int width, int height, int ink) {
  std::vector<std::string> rows;
  for (int j = 0; j < height; ++j) {
    std::string row;
    for (int i = 0; i < width; ++i) row += Pixels().at(x + i, y + j) == ink ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

int CountColour(int x1, int y1, int x2, int y2, int colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) n += Pixels().at(x, y) == colour;
  }
  return n;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Finished RunProgramFile(const std::string& program, std::vector<std::string> args,
                        const std::string& files, int limit_seconds) {
  const std::string out = files + "_stdout", err = files + "_stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The program goes in as argv[0] before any pointer is taken: argv points into these strings, so
  // args must not change until the spawn is done.
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  Finished run;
  pid_t pid = 0;
  // posix_spawn returns 0 on success and an error number otherwise.
  run.started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!run.started) return run;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
  pid_t ended = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs, so 0 after the loop means that the
  // limit was reached.
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (ended == 0) {
    kill(pid, SIGKILL);
    // Reaps the killed child, which would otherwise stay behind as a zombie.
    waitpid(pid, &status, 0);
    run.timed_out = true;
  } else if (WIFEXITED(status)) {
    // A program ended by a signal does not get here and keeps status -1.
    run.status = WEXITSTATUS(status);
  }
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

bool ProcessEnded(pid_t pid) { return sys::ProcessGone(pid); }

std::string ProgramUnderTest(const char* built) {
  const char* named = std::getenv("OSC_PROGRAM_UNDER_TEST");
  // A variable that is set but empty counts as unset.
  return named != nullptr && *named != '\0' ? named : built;
}

bool ProcessEndsSoon(pid_t pid) {
  for (int i = 0; i < 200; ++i) {
    if (ProcessEnded(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last look after the final sleep.
  return ProcessEnded(pid);
}

std::vector<std::string> DesktopLibrariesNamed(const std::string& text) {
  std::vector<std::string> named;
  for (const char* library : {"libSDL2", "libX11", "libxcb", "libwayland", "libGL", "libEGL",
                              "libdrm", "libasound", "libpulse"}) {
    // The slash ties the match to the start of a file name, and the rest of the name is free:
    // "/usr/lib/libxcb-shm.so.0" counts as libxcb.
    if (text.find(std::string("/") + library) != std::string::npos) named.emplace_back(library);
  }
  return named;
}

}  // namespace testing_support
