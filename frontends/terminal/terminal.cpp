#include "frontends/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "display/input/keys.h"
#include "frontends/end_signals.h"
#include "frontends/missing_program.h"
#include "frontends/terminal/kitty.h"
#include "frontends/terminal/scale.h"
#include "frontends/terminal/sixel.h"
#include "frontends/terminal/words.h"
#include "system/child_process.h"
#include "system/files.h"
#include "system/wait.h"

namespace frontends {

using display::CtrlKey;
using display::Done;
using display::Failure;
using display::IndexedImage;
using display::Mode;
using display::PictureSize;
using display::RenderScreen;
using display::Result;
using display::Screen;
using display::Status;
using display::Surface;
using display::TickClock;
using sys::ChildStdio;
using sys::Descriptor;
using sys::FindCommand;
using sys::HangUp;
using sys::KillNow;
using sys::kNoDeadline;
using sys::PollUntil;
using sys::StartShell;
using sys::SystemReason;
using sys::WaitForChildOrWake;

namespace {

using Clock = TickClock::Clock;

// How long the terminal has to answer the questions asked at start. A terminal answers the
// device attributes at once; only one that never does waits this long.
constexpr auto kAnswerTime = std::chrono::milliseconds(500);
// How long after an Esc the rest of a sequence may come. Keys typed by a person are further
// apart; the bytes of one key come together.
constexpr auto kSequenceTime = std::chrono::milliseconds(50);

// Into the alternate screen, cursor hidden, cleared.
constexpr char kEnterScreen[] = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
// Ends a sequence a signal broke into (CAN ends a control sequence, ST a terminal string).
constexpr char kBreakOff[] = "\x18\x1b\\";
constexpr char kDeleteAllKittyImages[] = "\x1b_Ga=d,d=A,q=2\x1b\\";
// Colours reset, cursor shown, out of the alternate screen (which puts the cursor back).
constexpr char kLeaveScreen[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

// What the signal handlers need: the terminal's settings as found and as used, and flags. Only
// one terminal front-end is open at a time, so this is one static block.
struct TerminalState {
  termios saved{};
  termios raw{};
  int input_flags = 0;
  int output_flags = 0;
  volatile sig_atomic_t active = 0;          // raw mode and the alternate screen in force
  volatile sig_atomic_t writing = 0;         // a frame is being written
  volatile sig_atomic_t kitty = 0;           // kitty images may be on the screen
  volatile sig_atomic_t stopped_active = 0;  // suspended while active: take back on resume
  volatile sig_atomic_t redraw = 0;          // resized or resumed: draw everything anew
  volatile sig_atomic_t command = 0;         // the pid of the help program that runs, or 0
  volatile sig_atomic_t resumes = 0;         // how many times SIGCONT has come
  volatile sig_atomic_t retake = 0;          // resumed in the background: take on `fg`
  // The handlers' way to end a wait at once: the open front-end's wake pipe, which it owns.
  int wake[2] = {-1, -1};
};
TerminalState g_terminal;

// Async-signal-safe: write(2) until everything is out; false when the terminal is gone.
bool WriteFully(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(STDOUT_FILENO, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      poll(&out, 1, 100);
    } else if (!(n < 0 && errno == EINTR)) {
      return false;
    }
  }
  return true;
}

template <std::size_t N>
void WriteText(const char (&text)[N]) {
  WriteFully(text, N - 1);
}

void Wake() {
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = write(g_terminal.wake[1], &byte, 1);
}

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kOtherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

// Holds the signals off while the terminal changes hands, so that no handler finds it half given
// back; when it is given back, SIGTTOU too, so that doing so from the background cannot stop the
// program (a terminal set to `tostop` stops a background job that writes). Async-signal-safe.
class SignalsHeld {
 public:
  enum class Giving { kTake, kBack };
  explicit SignalsHeld(Giving giving) {
    sigset_t held;
    sigemptyset(&held);
    end_signals::AddTo(held);
    for (int s : kOtherSignals) sigaddset(&held, s);
    if (giving == Giving::kBack) sigaddset(&held, SIGTTOU);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Whether the shell has put the program in the background: the terminal's foreground process
// group is another. A terminal that is not the controlling one has none. Async-signal-safe.
bool InBackground() {
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  return foreground > 0 && foreground != getpgrp();
}

// The terminal's settings and file status flags as they were found. In the background the
// settings are the shell's, which it gives itself back and sets anew for each job it resumes.
// Async-signal-safe.
void RestoreSettings() {
  if (!InBackground()) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_terminal.saved);
  fcntl(STDIN_FILENO, F_SETFL, g_terminal.input_flags);
  fcntl(STDOUT_FILENO, F_SETFL, g_terminal.output_flags);
}

// Gives the terminal back: the screen, the cursor, the settings and the file status flags as
// they were. Async-signal-safe, and does nothing when the terminal is not taken.
void LeaveTerminal() {
  const int saved_errno = errno;
  const SignalsHeld held(SignalsHeld::Giving::kBack);
  if (g_terminal.active) {
    g_terminal.active = 0;
    if (g_terminal.writing) WriteText(kBreakOff);
    if (g_terminal.kitty) WriteText(kDeleteAllKittyImages);
    WriteText(kLeaveScreen);
    RestoreSettings();
  }
  errno = saved_errno;
}

// Takes the terminal: raw mode and the alternate screen. Async-signal-safe.
void TakeTerminal() {
  const int saved_errno = errno;
  const SignalsHeld held(SignalsHeld::Giving::kTake);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &g_terminal.raw);
  WriteText(kEnterScreen);
  g_terminal.active = 1;
  g_terminal.redraw = 1;
  errno = saved_errno;
}

// In the background, stops the program as the terminal stops a job that would change its
// settings (SIGTTOU), unless an end has come. True when it stopped and has been resumed since.
// Not for a signal handler: there an end caught at the same resume (kill's SIGTERM, then its
// SIGCONT) has not been noted yet, as its handler runs only once the one of SIGCONT returns.
bool StopInBackground() {
  sigset_t ends, before, pending;
  sigemptyset(&ends);
  end_signals::AddTo(ends);
  // An end that comes from here on waits for the resume, and is noted when it comes.
  sigprocmask(SIG_BLOCK, &ends, &before);
  sigpending(&pending);
  bool ending = end_signals::Ended();
  for (int s = 1; s < NSIG && !ending; ++s) {
    ending = sigismember(&ends, s) == 1 && sigismember(&pending, s) == 1;
  }
  const sig_atomic_t resumes = g_terminal.resumes;
  // Nothing where SIGTTOU is ignored or the process group is orphaned (the kernel stops no job
  // that no shell can resume).
  if (!ending) raise(SIGTTOU);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return !ending && g_terminal.resumes != resumes;
}

// Waits stopped while the program is in the background (started with &, or resumed with bg): the
// kernel's own stop, in tcsetattr, would restart the call after every end caught meanwhile and so
// stop again until `fg`. False when an end has come.
bool WaitForForeground() {
  while (InBackground() && !end_signals::Ended() && StopInBackground()) {
  }
  return !end_signals::Ended();
}

// Takes the terminal once the program is in the foreground; false when an end comes first.
bool TakeTerminalInForeground() {
  if (!WaitForForeground()) return false;
  TakeTerminal();
  return true;
}

// The terminal as the user had it after the help program has gone, whatever the help left:
// the settings, and out of an alternate screen with the cursor shown, for a help that could not
// give them back itself. Async-signal-safe.
void RestoreAfterCommand() {
  const SignalsHeld held(SignalsHeld::Giving::kBack);
  RestoreSettings();
  WriteText(kLeaveScreen);
}

// A crash still ends the help program and gives the terminal back, then takes its usual course
// (SA_RESETHAND).
void OnCrash(int signal) {
  if (g_terminal.command > 0) {
    KillNow(static_cast<pid_t>(g_terminal.command));
    RestoreAfterCommand();
  }
  LeaveTerminal();
  raise(signal);
}

void InstallStopHandler();

// Ctrl+Z: give the terminal back, stop, and on resume take it back (OnContinue).
void OnStop(int) {
  const int saved_errno = errno;
  g_terminal.stopped_active = g_terminal.active;
  LeaveTerminal();
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Resumed here, after OnContinue.
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  InstallStopHandler();
  errno = saved_errno;
}

void OnContinue(int) {
  g_terminal.resumes = g_terminal.resumes + 1;
  // Also after a stop the program did not see (SIGSTOP): whoever had the terminal meanwhile
  // may have changed its settings. Resumed in the background (bg, or kill's SIGCONT after its
  // SIGTERM), the program's wait takes it on `fg` (TakeBack), or leaves it to the shell when an
  // end has come.
  if (g_terminal.stopped_active || g_terminal.active) {
    if (InBackground()) {
      g_terminal.retake = 1;
      Wake();
      return;
    }
    TakeTerminal();
    g_terminal.retake = 0;
  }
  g_terminal.stopped_active = 0;
  g_terminal.redraw = 1;
  Wake();
}

void OnResize(int) {
  g_terminal.redraw = 1;
  Wake();
}

// The terminal taken back for a program resumed in the background, once it is in the
// foreground again: it waits stopped until the SIGCONT of `fg`, whose handler takes it.
void TakeBack() {
  if (!WaitForForeground()) return;
  // Not stopped (an orphaned process group): taken all the same, as before.
  if (g_terminal.retake) TakeTerminal();
  g_terminal.retake = 0;
  g_terminal.stopped_active = 0;
}

void Install(int signal, void (*handler)(int), int flags = SA_RESTART) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void InstallStopHandler() { Install(SIGTSTP, OnStop); }

// SIGINT, SIGTERM, SIGHUP and SIGQUIT only note the end and wake the wait, which raises it.
void InstallHandlers() {
  end_signals::Catch(g_terminal.wake[1]);
  for (int s : kCrashSignals) Install(s, OnCrash, SA_RESETHAND | SA_NODEFER);
  InstallStopHandler();
  Install(SIGCONT, OnContinue);
  Install(SIGWINCH, OnResize);
}

void RemoveHandlers() {
  end_signals::Release();
  for (int s : kCrashSignals) std::signal(s, SIG_DFL);
  for (int s : kOtherSignals) std::signal(s, SIG_DFL);
}

// The terminal is gone (hung up, or writes fail): the end, as on SIGHUP.
void LoseTerminal() { end_signals::Note(end_signals::kLostTerminal); }

void DrainWake() {
  char drain[64];
  while (read(g_terminal.wake[0], drain, sizeof drain) > 0) {
  }
}

// Waits for the help program to end; false when an end came first.
bool WaitForCommand(pid_t child) {
  for (;;) {
    if (end_signals::Ended()) return false;
    if (WaitForChildOrWake(child, g_terminal.wake[0])) return true;
    // Woken by a resize, a resume or an end: nothing to do but look again.
    DrainWake();
  }
}

// Writes a frame; a signal meanwhile breaks its sequence off cleanly.
void WriteFrame(const std::string& frame) {
  if (frame.empty()) return;
  g_terminal.writing = 1;
  const bool written = WriteFully(frame.data(), frame.size());
  g_terminal.writing = 0;
  if (!written) LoseTerminal();
}

std::string MoveTo(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

}  // namespace

TerminalGraphics ChooseGraphics(const TerminalAnswers& answers) {
  const std::vector<int>& da = answers.device_attributes;
  // The first number is the terminal's class; the others its features, 4 being sixel graphics.
  if (da.size() > 1 && std::find(da.begin() + 1, da.end(), 4) != da.end()) {
    return TerminalGraphics::kSixel;
  }
  if (answers.kitty_graphics) return TerminalGraphics::kKitty;
  return TerminalGraphics::kHalfBlocks;
}

TerminalFrontend::~TerminalFrontend() {
  Close();
  // The handlers are gone with Close; the pipe goes with its owner.
  if (wake_read_ && g_terminal.wake[0] == wake_read_.get()) {
    g_terminal.wake[0] = -1;
    g_terminal.wake[1] = -1;
  }
}

namespace {

// TERM's value, when the standard input and output are a terminal that can move the cursor.
Result<const char*> UsableTerminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    return Failure{"la entrada y la salida est\u00e1ndar han de ser un terminal"};
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || std::strcmp(term, "dumb") == 0) {
    return Failure{"este terminal (TERM=" + std::string(term ? term : "") +
                   ") no sabe mover el cursor"};
  }
  return term;
}

// Keeps the terminal's settings as they are, to give them back, and makes the raw ones.
Status PrepareTerminal() {
  if (tcgetattr(STDIN_FILENO, &g_terminal.saved) != 0) {
    return Failure{std::string("no se pueden leer los ajustes del terminal: ") +
                   SystemReason(errno)};
  }
  g_terminal.input_flags = fcntl(STDIN_FILENO, F_GETFL);
  g_terminal.output_flags = fcntl(STDOUT_FILENO, F_GETFL);
  // Raw input: every key as it is typed, no echo, no line editing, CR not turned into LF,
  // Ctrl+S and Ctrl+Q passed on. Ctrl+C, Ctrl+\ and Ctrl+Z stay signals, handled below.
  g_terminal.raw = g_terminal.saved;
  g_terminal.raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  g_terminal.raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  g_terminal.raw.c_cc[VMIN] = 1;
  g_terminal.raw.c_cc[VTIME] = 0;
  return Done{};
}

}  // namespace

Status TerminalFrontend::Open() {
  if (open_) return Done{};
  OSC_ASSIGN_OR_RETURN(const char* term, UsableTerminal());
  OSC_TRY(PrepareTerminal());
  OSC_TRY(OpenWakePipe());
  open_ = true;
  InstallHandlers();
  // Registered once, on the first open, for every open after it.
  static const bool kAtExit = std::atexit(LeaveTerminal) == 0;
  (void)kAtExit;
  if (TakeTerminalInForeground()) Ask(term);
  redraw_ = true;
  return Done{};
}

Status TerminalFrontend::OpenWakePipe() {
  if (wake_read_) return Done{};
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
    return Failure{std::string("no se puede abrir una tuber\u00eda: ") + SystemReason(errno)};
  }
  wake_read_ = Descriptor(ends[0]);
  wake_write_ = Descriptor(ends[1]);
  g_terminal.wake[0] = ends[0];
  g_terminal.wake[1] = ends[1];
  return Done{};
}

void TerminalFrontend::Ask(const char* term) {
  // Questions: the kitty graphics query (where it can be answered), the cell size, the largest
  // sixel image, then the device attributes, which every terminal answers, and last, so that its
  // answer means the others have come or never will. An end that comes meanwhile cuts the wait
  // short and is raised by the program's first wait.
  static constexpr char kQuestions[] = "\x1b[16t\x1b[?2;1S\x1b[c";
  if (AsksForKittyImages(term, std::getenv("TMUX"))) {
    WriteFully(kKittyQuery, std::strlen(kKittyQuery));
  }
  WriteText(kQuestions);
  Pump(Clock::now() + kAnswerTime, Until::kAttributes, nullptr);
  graphics_ = ChooseGraphics(answers_);
  g_terminal.kitty = graphics_ == TerminalGraphics::kKitty;
  const char* colorterm = std::getenv("COLORTERM");
  depth_ = ChooseColourDepth(colorterm ? colorterm : "", term);
}

void TerminalFrontend::Close() {
  if (!open_) return;
  open_ = false;
  LeaveTerminal();
  RemoveHandlers();
}

void TerminalFrontend::Layout(const Screen& screen) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
  }
  cell_width_ = answers_.cell_width;
  cell_height_ = answers_.cell_height;
  if (size.ws_xpixel > 0 && size.ws_ypixel > 0 && size.ws_col > 0 && size.ws_row > 0) {
    cell_width_ = size.ws_xpixel / size.ws_col;
    cell_height_ = size.ws_ypixel / size.ws_row;
  }
  const TerminalGeometry terminal{
      columns_, rows_, cell_width_, cell_height_,
      graphics_ == TerminalGraphics::kSixel ? answers_.sixel_limit : PictureSize{}};
  settings_rows_ = SettingsRows(screen.words, columns_);
  layout_ = LayOutPicture(graphics_, terminal, Surface::kWidth, Surface::kHeight, settings_rows_);
}

void TerminalFrontend::Present(const Screen& screen) {
  if (!g_terminal.active || g_terminal.retake) return;
  if (g_terminal.redraw) {
    g_terminal.redraw = 0;
    redraw_ = true;
  }
  bool anew = redraw_ || !drawn_ || screen.mode != shown_.picture().mode;
  if (anew) shown_.Forget();
  // In graphics mode the words are part of the frame, below the picture.
  const bool words_changed = screen.mode == Mode::kGraphics && screen.words != words_drawn_;
  if (!shown_.Update(screen) && !words_changed) return;
  // Settings that take more or fewer rows in words than laid out: the picture is fitted anew.
  if (screen.mode == Mode::kGraphics && layout_.words_rows > 0 &&
      SettingsRows(screen.words, columns_) != settings_rows_) {
    anew = true;
  }
  std::string out;
  if (anew) {
    // Everything anew: the size may have changed, and images are gone with a cleared screen.
    Layout(screen);
    if (kitty_image_ != 0) out += kDeleteAllKittyImages;
    out += "\x1b[0m\x1b[2J";
    painter_.Forget();
    sixel_shown_ = IndexedImage{};
    kitty_image_ = 0;
    cursor_on_ = false;
    redraw_ = false;
  }
  Draw(screen, out);
  WriteFrame(out);
  words_drawn_ = screen.words;
  drawn_ = true;
}

void TerminalFrontend::Draw(const Screen& screen, std::string& out) {
  CellGrid grid = BlankGrid(columns_, rows_);
  if (layout_.too_small) {
    // Nothing of either screen would be recognisable; the keys still go to the program.
    PutTooSmall(grid);
    out += painter_.Paint(grid, depth_);
    if (cursor_on_) out += "\x1b[?25l";
    cursor_on_ = false;
    return;
  }
  if (screen.mode == Mode::kText) {
    PutTextScreen(screen.text, grid);
    out += painter_.Paint(grid, depth_);
    const bool cursor =
        screen.cursor_visible && screen.cursor_row <= rows_ && screen.cursor_column <= columns_;
    if (cursor) out += MoveTo(screen.cursor_row - 1, screen.cursor_column - 1);
    if (cursor != cursor_on_) out += cursor ? "\x1b[?25h" : "\x1b[?25l";
    cursor_on_ = cursor;
    return;
  }
  if (cursor_on_) out += "\x1b[?25l";
  cursor_on_ = false;
  IndexedImage picture = RenderScreen(screen);
  if (layout_.times > 1) {
    picture = EnlargePicture(picture, layout_.times);
  } else if (layout_.times == 0) {
    // The program's trace stays in front of the grid where the picture is shrunk to fit.
    picture =
        ShrinkPicture(picture, layout_.picture.width, layout_.picture.height, screen.trace_colour);
  }
  if (graphics_ == TerminalGraphics::kHalfBlocks) {
    PutHalfBlocks(picture, grid, layout_.column, layout_.row);
  }
  PutWords(screen.words, layout_.words_row, layout_.words_rows, grid);
  out += painter_.Paint(grid, depth_);  // the half blocks, or black around an image; the words
  if (graphics_ != TerminalGraphics::kHalfBlocks) DrawImage(std::move(picture), out);
}

void TerminalFrontend::DrawImage(IndexedImage picture, std::string& out) {
  if (graphics_ == TerminalGraphics::kKitty) {
    // The new image goes on top, then the old one goes: no moment without a picture.
    const int previous = kitty_image_;
    kitty_image_ = previous == 1 ? 2 : 1;
    out += MoveTo(layout_.row, layout_.column);
    out += EncodeKittyImage(picture, kitty_image_);
    if (previous != 0) out += DeleteKittyImage(previous);
    return;
  }
  // Sixel: only the rows of cells whose pixels changed are sent again, each run of them as one
  // image placed at its first row.
  for (const RowRange& rows : ChangedSixelRows(sixel_shown_, picture, cell_height_)) {
    out += MoveTo(layout_.row + (cell_height_ > 0 ? rows.top / cell_height_ : 0), layout_.column);
    out += EncodeSixel(picture, rows.top, rows.bottom);
  }
  sixel_shown_ = std::move(picture);
}

void TerminalFrontend::Dispatch(std::vector<TerminalEvent>& events) {
  for (TerminalEvent& event : events) {
    switch (event.kind) {
      case TerminalEvent::Kind::kKey:
        // Ctrl+C comes as a byte only when the terminal's interrupt character is something
        // else; it ends the program all the same.
        if (event.key == CtrlKey('c')) end_signals::Note(end_signals::StatusOf(SIGINT));
        keys_.push_back(std::move(event.key));
        break;
      case TerminalEvent::Kind::kDeviceAttributes:
        answers_.device_attributes = event.numbers;
        answered_ = true;
        break;
      case TerminalEvent::Kind::kWindowReport:
        if (event.numbers.size() == 3 && event.numbers[0] == 6) {
          answers_.cell_height = std::max(event.numbers[1], 0);
          answers_.cell_width = std::max(event.numbers[2], 0);
        }
        break;
      case TerminalEvent::Kind::kGraphicsAttributes:
        // The sixel geometry read: 2 (sixel), 0 (success), width, height.
        if (event.numbers.size() == 4 && event.numbers[0] == 2 && event.numbers[1] == 0) {
          answers_.sixel_limit = {std::max(event.numbers[2], 0), std::max(event.numbers[3], 0)};
        }
        break;
      case TerminalEvent::Kind::kGraphicsReply:
        if (event.key.starts_with("i=31;")) answers_.kitty_graphics = event.key == "i=31;OK";
        break;
    }
  }
  events.clear();
}

void TerminalFrontend::Pump(Clock::time_point deadline, Until until, const Screen* screen) {
  std::vector<TerminalEvent> events;
  while (!end_signals::Ended()) {
    if (g_terminal.retake) TakeBack();
    if (screen != nullptr && g_terminal.redraw) Present(*screen);
    if (until == Until::kKey && !keys_.empty()) return;
    if (until == Until::kAttributes && answered_) return;
    const Clock::time_point now = Clock::now();
    if (decoder_.Pending() && now >= pending_deadline_) {
      decoder_.Flush(events);
      Dispatch(events);
      continue;
    }
    if (now >= deadline) return;
    if (WaitForInput(deadline)) ReadInput(events);
  }
}

bool TerminalFrontend::WaitForInput(Clock::time_point deadline) {
  Clock::time_point wake_at = deadline;
  if (decoder_.Pending()) wake_at = std::min(wake_at, pending_deadline_);
  // One sleep to the moment itself, or for as long as nothing comes when there is none.
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_terminal.wake[0], POLLIN, 0}};
  const Result<int> ready = PollUntil(fds, wake_at);
  if (!ready) LoseTerminal();
  if (!ready || *ready == 0) return false;
  if (fds[1].revents & POLLIN) DrainWake();
  if (fds[0].revents & POLLIN) return true;
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) LoseTerminal();
  return false;
}

void TerminalFrontend::ReadInput(std::vector<TerminalEvent>& events) {
  char bytes[4096];
  const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) LoseTerminal();
  if (n <= 0) return;
  decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(n)), events);
  if (decoder_.Pending()) pending_deadline_ = Clock::now() + kSequenceTime;
  Dispatch(events);
}

std::string TerminalFrontend::ReadKey(const Screen& screen) {
  if (keys_.empty()) {
    Present(screen);
    // Nothing but a key can change what the program does next, so the wait sleeps until one
    // comes (or an end): no wake-up while the user does nothing.
    Pump(kNoDeadline, Until::kKey, &screen);
    end_signals::RaiseIfEnded();
  }
  if (keys_.empty()) return "";
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void TerminalFrontend::WaitForTick(std::uint64_t tick, const Screen& screen) {
  Present(screen);
  while (clock_.Ticks() < tick) {
    Pump(clock_.TimeOfTick(tick), Until::kDeadline, &screen);
    end_signals::RaiseIfEnded();
  }
}

Status TerminalFrontend::RunCommand(std::string_view command, Screen& screen) {
  end_signals::RaiseIfEnded();
  if (const Status found = FindCommand(command); !found) {
    ShowMissingProgram(found.failure(), screen);
    return Done{};
  }
  // The help program gets the terminal as the user had it, on the normal screen.
  LeaveTerminal();
  end_signals::LeaveInterruptsToCommand(true);
  const Result<pid_t> child = StartShell(command, ChildStdio{});
  if (child) g_terminal.command = *child;
  const bool ended = !child || WaitForCommand(*child);
  end_signals::LeaveInterruptsToCommand(false);
  if (!ended) {
    // The program ends while the help runs: the help goes as it would with the terminal, and
    // the terminal stays as the user had it.
    HangUp(*child);
    g_terminal.command = 0;
    RestoreAfterCommand();
    end_signals::RaiseIfEnded();
  }
  g_terminal.command = 0;
  TakeTerminalInForeground();
  redraw_ = true;
  if (!child) return child.failure();
  return Done{};
}

void TerminalFrontend::ShowMissingProgram(const Failure& failure, Screen& screen) {
  PutMissingProgram(failure, screen);
  Present(screen);
  // The keys typed before stay the program's; the one that ends the message is not.
  std::deque<std::string> ahead = std::exchange(keys_, {});
  Pump(Clock::now() + kMissingProgramTime, Until::kKey, &screen);
  keys_ = std::move(ahead);
  end_signals::RaiseIfEnded();
}

void TerminalFrontend::End(const Screen&) {
  // The terminal as it was, so that the final text screen, written to the standard output once
  // the front-end is gone, stays in it.
  Close();
}

}  // namespace frontends
