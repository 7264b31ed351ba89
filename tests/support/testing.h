#pragma once

// Helpers shared by the tests: the screen as ASCII art, files read whole, and the built programs
// run as a user runs them. Whole headless sessions are in session.h, whole pictures compared in
// same_picture.h.

#include <sys/types.h>

#include <string>
#include <vector>

#include "display/result.h"
#include "display/screen.h"
#include "display/services.h"

namespace testing_support {

// Whether this build runs under AddressSanitizer, whose own bookkeeping (freed memory kept aside,
// shadow memory) makes a process's memory measure nothing of the program's.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
inline constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
inline constexpr bool kSanitized = false;
#endif

display::Surface& Pixels();

// The rectangle (x, y, width, height) of the surface as ASCII art, one string per row: '#' where
// the pixel has `ink`, '.' elsewhere.
std::vector<std::string> Picture(int x, int y, int width, int height, int ink);

// Counts the pixels of a colour in a rectangle, both corners included.
int CountColour(int x1, int y1, int x2, int y2, int colour);

// The whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// How a program run by RunProgramFile ended.
struct Finished {
  bool started = false;
  bool timed_out = false;  // it had not ended within the limit and was killed
  int status = -1;         // exit status; -1 when the program did not exit by itself
  std::string out;
  std::string err;
};

// Runs a built program with its input from /dev/null and its standard output and error into the
// files `files`_stdout and `files`_stderr, and reads them back. A program that has not ended
// within `limit_seconds` is killed.
Finished RunProgramFile(const std::string& program, std::vector<std::string> args,
                        const std::string& files, int limit_seconds = 60);

// The program whose endings a test checks: the one OSC_PROGRAM_UNDER_TEST names (scripts/test
// names the release build's and the unpacked package's), else `built`, the test build's own. The
// help program AYUDA is beside it.
std::string ProgramUnderTest(const char* built);

// True once the process is gone or no more than a corpse waiting to be reaped.
bool ProcessEnded(pid_t pid);

// Whether the process ends within two seconds, asked every 10 ms.
bool ProcessEndsSoon(pid_t pid);

// The shared objects of the desktop (SDL2, X11 and its relatives, Wayland, GL, sound) that `text`
// names by their path (".../libSDL2-2.0.so.0"), as /proc/PID/maps or the dynamic loader's log
// (LD_DEBUG=files) name what a process has mapped; empty when it names none.
std::vector<std::string> DesktopLibrariesNamed(const std::string& text);

// The error number of a front-end's RunCommand: 0 when the command ran, else the failure's; -1 for
// a failure without one, which RunCommand never gives.
inline int CommandError(const display::Status& ran) {
  if (ran) return 0;
  return ran.failure().error != 0 ? ran.failure().error : -1;
}

}  // namespace testing_support
