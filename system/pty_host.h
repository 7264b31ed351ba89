#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "display/result.h"
#include "display/screen.h"
#include "system/child_process.h"
#include "system/files.h"
#include "system/wait.h"

struct VTerm;
struct VTermScreen;

namespace sys {

// A command run on a pseudo-terminal of its own, 80 x 25, whose screen a terminal emulator keeps
// and which is read back as text cells: how a window shows the help program on its own text
// screen, as the original display did. Nothing blocks but the waits asked for: the owner pumps it
// from its event loop, or sleeps in Wait on it and on its own descriptors at once.
class PtyHost {
 public:
  // The terminal type the child is told it runs on.
  static constexpr const char* kTerminalType = "xterm-256color";

  PtyHost();
  // A child still running is hung up on, as when a terminal closes, and reaped.
  ~PtyHost();
  PtyHost(const PtyHost&) = delete;
  PtyHost& operator=(const PtyHost&) = delete;

  // Starts `/bin/sh -c command` (the interpreter alone for an empty command) in a session of its
  // own with the pseudo-terminal as its controlling terminal and standard descriptors. A failure
  // to start it carries the services' error number: kFileNotFound when the interpreter's file is
  // missing, kOutOfMemory when there is no memory, kIllegalFunctionCall for any other.
  display::Status Start(std::string_view command, const char* shell = kShell);

  // Takes in what the child has written, waiting up to timeout_ms for something to come (0: not at
  // all), and passes on what the terminal answers. True when anything came.
  bool Pump(int timeout_ms);

  // Sleeps in the kernel until the child writes, its terminal can take keys still waiting for it,
  // its side hangs up or it ends; or until one of `others` (the owner's own descriptors: its
  // display's connection, the pipe its signal handlers write to) is ready, as their revents then
  // tell; or until `deadline` (kNoDeadline: none). A signal handler that runs ends the wait too.
  // Then takes in what came, as Pump. True when anything came from the child. Once the child has
  // ended, or before Start, it returns at once: ask Ended(). Nothing wakes it while the child
  // waits for a key.
  bool Wait(WaitClock::time_point deadline, std::span<pollfd> others = {});

  // Types a key string, as ReadKey gives them, on the child's terminal: characters as UTF-8, Enter
  // as CR, Backspace as DEL, Esc as itself, the cursor and function keys as the escape sequences
  // the terminal type names. An extended key the terminal has no sequence for types nothing.
  void SendKey(std::string_view key);

  // True once the child has ended (it is reaped then) and all it wrote has been taken in.
  bool Ended();

  // The child's screen as code page 437 cells (a character without one shows as "?"), with its
  // cursor.
  void CopyTo(display::Screen& screen) const;

  // What an owner's wait watches so as to sleep until Pump has something to do: the terminal's
  // descriptor, for what the child writes and, while keys wait for room, for that room; -1 as the
  // descriptor once the child's side is closed, when nothing more can come or go.
  pollfd Readiness() const;

  // A descriptor readable once the child has ended (its process descriptor), for an owner's wait;
  // -1 where the system has none, and the owner must ask Ended() every so often.
  int EndDescriptor() const { return child_end_.get(); }

  // The child's pid, which is also its session's and process group's; 0 before Start.
  pid_t pid() const { return pid_; }

 private:
  // Reads at most `limit` bytes of the child's output, so that a child that writes without end
  // cannot hold up its owner's event loop.
  bool Drain(std::size_t limit);
  void Flush();
  static void Output(const char* bytes, std::size_t length, void* host);

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  Descriptor master_;
  Descriptor child_end_;  // readable once the child has ended (a pidfd); unset where there is none
  pid_t pid_ = 0;
  bool reaped_ = false;
  bool hung_up_ = false;  // the terminal has no child side left
  bool cursor_visible_ = true;
  std::string to_child_;  // keys and answers not yet taken by the terminal
};

}  // namespace sys
