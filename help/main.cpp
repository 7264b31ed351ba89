// AYUDA, the help program that F1 runs: on a terminal the help pages one at a time, PgUp for the
// one before, any other key for the next and Esc or Q to leave; elsewhere the whole text, at once.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "help/help_pages.h"
#include "help/pager.h"
#include "system/files.h"

namespace {

// How long an Esc waits for the rest of a key's escape sequence before it counts on its own.
constexpr int kEscapeWaitMs = 30;

// The alternate screen with the cursor hidden, so that the terminal shows again what it showed
// before once the help is left.
constexpr std::string_view kTakeScreen = "\x1B[?1049h\x1B[?25l";
constexpr std::string_view kGiveScreen = "\x1B[m\x1B[?25h\x1B[?1049l";

termios saved_terminal;
// Every signal whose default action ends the program, but for SIGKILL, which cannot be caught:
// the terminal is given back before it takes its course.
constexpr int kStopSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGPROF, SIGVTALRM,
    SIGXCPU,   SIGXFSZ, SIGPOLL, SIGSYS,  SIGTRAP, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// The terminal has been resized since the pages were last fitted to it.
volatile std::sig_atomic_t resized = 0;
extern "C" void OnResize(int) { resized = 1; }

// The terminal's size; 80 x 25 where it does not tell.
help::TerminalSize SizeOfTerminal() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return {};
  }
  return {size.ws_col, size.ws_row};
}

// False, with errno telling why, when the text cannot all be written.
bool WriteAll(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Only async-signal-safe calls: a stop signal runs it too.
void RestoreTerminal() {
  WriteAll(kGiveScreen);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
}

// The terminal as it was, then the signal's own effect.
extern "C" void OnStopSignal(int signal_number) {
  RestoreTerminal();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// The keys typed on the terminal, one request at a time, and its resizes.
class TerminalKeys {
 public:
  help::Request Next() {
    if (pending_.empty()) {
      if (!Fill(-1)) return resized ? Resized() : help::Request::kEndOfInput;
    }
    // A lone Esc may be the first byte of a key's sequence still on its way.
    if (pending_ == "\x1B") Fill(kEscapeWaitMs);
    const std::size_t length = help::KeyLength(pending_);
    const help::Request request = help::Classify(std::string_view(pending_).substr(0, length));
    pending_.erase(0, length);
    return request;
  }

 private:
  static help::Request Resized() {
    resized = 0;
    return help::Request::kResized;
  }

  // Reads what has been typed, waiting up to timeout_ms (-1: as long as it takes). False when
  // nothing came: the time ran out, the terminal was resized, or the input ended (end of file, a
  // hung-up terminal). SIGWINCH is held off but while the wait sleeps, so that a resize is never
  // missed between a look at the flag and the wait.
  bool Fill(int timeout_ms) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    sigset_t waiting;
    sigprocmask(SIG_SETMASK, nullptr, &waiting);
    sigdelset(&waiting, SIGWINCH);
    timespec limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    int ready = 0;
    while (!resized &&
           (ready = ppoll(&input, 1, timeout_ms < 0 ? nullptr : &limit, &waiting)) < 0 &&
           errno == EINTR) {
    }
    if (resized || ready <= 0) return false;
    char bytes[64];
    ssize_t n = 0;
    while ((n = read(STDIN_FILENO, bytes, sizeof bytes)) < 0 && errno == EINTR) {
    }
    if (n <= 0) return false;
    pending_.append(bytes, static_cast<std::size_t>(n));
    return true;
  }

  std::string pending_;
};

int Page() {
  termios raw = saved_terminal;
  // Keys one by one, unechoed; Ctrl+C and Ctrl+S are keys like any other.
  raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~(IXON | ICRNL);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  for (int signal_number : kStopSignals) {
    // One that the program was started with ignored stays ignored.
    if (std::signal(signal_number, OnStopSignal) == SIG_IGN) std::signal(signal_number, SIG_IGN);
  }
  // A resize is taken in only while the pager waits for a key.
  sigset_t resize;
  sigemptyset(&resize);
  sigaddset(&resize, SIGWINCH);
  sigprocmask(SIG_BLOCK, &resize, nullptr);
  std::signal(SIGWINCH, OnResize);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return 1;
  WriteAll(kTakeScreen);
  TerminalKeys keys;
  help::ShowPages(
      help::HelpPages(), [&keys] { return keys.Next(); },
      [](std::string_view text) { WriteAll(text); }, SizeOfTerminal);
  RestoreTerminal();
  return 0;
}

}  // namespace

int main(int argc, char**) {
  // The system's words for a failure in the user's language.
  std::setlocale(LC_MESSAGES, "");
  if (argc > 1) {
    std::fputs("uso: AYUDA\nMuestra la ayuda del simulador de osciloscopio.\n", stderr);
    return 2;
  }
  // Paged only where someone reads the pages and can press the keys.
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) &&
      tcgetattr(STDIN_FILENO, &saved_terminal) == 0) {
    return Page();
  }
  if (!WriteAll(help::PlainText(help::HelpPages()))) {
    const std::string reason = sys::SystemReason(errno);
    std::fprintf(stderr, "AYUDA: no se puede escribir la ayuda en la salida est\u00e1ndar: %s\n",
                 reason.c_str());
    return 1;
  }
  return 0;
}
