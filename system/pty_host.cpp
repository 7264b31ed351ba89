#include "system/pty_host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>  // environ: the C++ compilers define _GNU_SOURCE, under which glibc declares it
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "display/errors.h"
#include "display/graphics/font.h"
#include "display/image/palette.h"
#include "display/input/keys.h"
#include "system/files.h"

namespace sys {

using display::AltLetterOf;
using display::Done;
using display::Failure;
using display::FindNamedKey;
using display::IsExtended;
using display::kCp437ToUnicode;
using display::kIllegalFunctionCall;
using display::kNamedKeys;
using display::kOutOfMemory;
using display::NamedKey;
using display::NearestPaletteColour;
using display::PaletteIndexOfTerminalColour;
using display::Result;
using display::Screen;
using display::Status;
using display::TextCell;
using display::TextScreen;
using display::UnicodeToCp437;

namespace {

constexpr int kRows = TextScreen::kRows;
constexpr int kColumns = TextScreen::kColumns;
// At most this much of the child's output is taken in by one Pump.
constexpr std::size_t kPumpLimit = 64 * 1024;

// True once the child has ended, leaving it to be reaped.
bool Exited(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
         info.si_pid == pid;
}

// A cell's colour as a palette colour 0..15.
std::uint8_t PaletteColour(const VTermScreen* screen, VTermColor colour, std::uint8_t fallback) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return fallback;
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    return static_cast<std::uint8_t>(PaletteIndexOfTerminalColour(colour.indexed.idx));
  }
  vterm_screen_convert_color_to_rgb(screen, &colour);
  return NearestPaletteColour({colour.rgb.red, colour.rgb.green, colour.rgb.blue});
}

// The text screen's attribute of a cell: bold brightens the foreground, reverse video swaps the
// colours, and the background has the eight colours the blink bit leaves it.
std::uint8_t CellAttribute(const VTermScreen* screen, const VTermScreenCell& cell) {
  std::uint8_t fg = PaletteColour(screen, cell.fg, 7);
  std::uint8_t bg = PaletteColour(screen, cell.bg, 0);
  if (cell.attrs.bold) fg |= 8;
  if (cell.attrs.reverse) std::swap(fg, bg);
  return static_cast<std::uint8_t>(fg | (bg & 7) << 4 | (cell.attrs.blink ? 0x80 : 0));
}

constexpr VTermKey VTermFunctionKey(int n) {
  return static_cast<VTermKey>(VTERM_KEY_FUNCTION_0 + n);
}

// The named keys as the terminal's own keys, which it types as the sequences its type names:
// Enter as CR, Backspace as DEL.
struct TerminalKey {
  NamedKey key;
  VTermKey terminal_key;
  VTermModifier modifier = VTERM_MOD_NONE;
};
constexpr TerminalKey kTerminalKeys[] = {
    {NamedKey::kEsc, VTERM_KEY_ESCAPE},
    {NamedKey::kEnter, VTERM_KEY_ENTER},
    {NamedKey::kBackspace, VTERM_KEY_BACKSPACE},
    {NamedKey::kTab, VTERM_KEY_TAB},
    {NamedKey::kUp, VTERM_KEY_UP},
    {NamedKey::kDown, VTERM_KEY_DOWN},
    {NamedKey::kLeft, VTERM_KEY_LEFT},
    {NamedKey::kRight, VTERM_KEY_RIGHT},
    {NamedKey::kHome, VTERM_KEY_HOME},
    {NamedKey::kEnd, VTERM_KEY_END},
    {NamedKey::kPgUp, VTERM_KEY_PAGEUP},
    {NamedKey::kPgDn, VTERM_KEY_PAGEDOWN},
    {NamedKey::kIns, VTERM_KEY_INS},
    {NamedKey::kDel, VTERM_KEY_DEL},
    {NamedKey::kF1, VTermFunctionKey(1)},
    {NamedKey::kF2, VTermFunctionKey(2)},
    {NamedKey::kF3, VTermFunctionKey(3)},
    {NamedKey::kF4, VTermFunctionKey(4)},
    {NamedKey::kF5, VTermFunctionKey(5)},
    {NamedKey::kF6, VTermFunctionKey(6)},
    {NamedKey::kF7, VTermFunctionKey(7)},
    {NamedKey::kF8, VTermFunctionKey(8)},
    {NamedKey::kF9, VTermFunctionKey(9)},
    {NamedKey::kF10, VTermFunctionKey(10)},
    {NamedKey::kF11, VTermFunctionKey(11)},
    {NamedKey::kF12, VTermFunctionKey(12)},
    {NamedKey::kShiftTab, VTERM_KEY_TAB, VTERM_MOD_SHIFT},
};

// One for every named key, in the table's order.
static_assert([] {
  if (std::size(kTerminalKeys) != kNamedKeys.size()) return false;
  for (std::size_t i = 0; i < kNamedKeys.size(); ++i) {
    if (kTerminalKeys[i].key != kNamedKeys[i].key) return false;
  }
  return true;
}());

// The terminal's key for a named key's key string.
const TerminalKey* FindTerminalKey(std::string_view key) {
  const std::optional<NamedKey> named = FindNamedKey(key);
  return named ? &kTerminalKeys[static_cast<std::size_t>(*named)] : nullptr;
}

// The child's environment: the program's own, with the terminal type set and no stale size.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> variables;
  for (char** v = environ; *v != nullptr; ++v) {
    const std::string_view variable = *v;
    if (variable.starts_with("TERM=") || variable.starts_with("COLUMNS=") ||
        variable.starts_with("LINES=")) {
      continue;
    }
    variables.emplace_back(variable);
  }
  variables.push_back(std::string("TERM=") + PtyHost::kTerminalType);
  return variables;
}

}  // namespace

PtyHost::PtyHost() : vt_(vterm_new(kRows, kColumns)) {
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, Output, this);
  screen_ = vterm_obtain_screen(vt_);
  // Full-screen programs such as the help keep their pages on the alternate screen.
  vterm_screen_enable_altscreen(screen_, 1);
  // The cells are read back when they are wanted; only the cursor's visibility is not kept there.
  static const VTermScreenCallbacks kCallbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop =
          [](VTermProp prop, VTermValue* value, void* host) {
            if (prop == VTERM_PROP_CURSORVISIBLE) {
              static_cast<PtyHost*>(host)->cursor_visible_ = value->boolean != 0;
            }
            return 1;
          },
      .bell = nullptr,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_reset(screen_, 1);
}

PtyHost::~PtyHost() {
  child_end_ = Descriptor();
  // Closing the terminal hangs up on the child's session.
  master_ = Descriptor();
  if (pid_ > 1 && !reaped_) {
    kill(-pid_, SIGHUP);
    const auto deadline = std::chrono::steady_clock::now() + kHangUpGrace;
    while (!Exited(pid_) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Whatever of its session is left, the child too if it would not go. Not reaped yet, the
    // child keeps the number of its process group from being given to another.
    kill(-pid_, SIGKILL);
    WaitForChild(pid_);
  }
  vterm_free(vt_);
}

namespace {

// The size of the terminal's side `child_side`, and UTF-8 for its line editing.
void SetUpChildSide(int child_side) {
  const winsize size{.ws_row = kRows, .ws_col = kColumns, .ws_xpixel = 0, .ws_ypixel = 0};
  ioctl(child_side, TIOCSWINSZ, &size);
  termios modes{};
  if (tcgetattr(child_side, &modes) == 0) {
    modes.c_iflag |= IUTF8;
    tcsetattr(child_side, TCSANOW, &modes);
  }
}

}  // namespace

Status PtyHost::Start(std::string_view command, const char* shell) {
  // A terminal that cannot be had is a failure to start like any other, but for memory.
  const auto failure = [this] {
    const int error = errno;
    master_ = Descriptor();
    return Failure{std::string("no se puede abrir un pseudoterminal: ") + SystemReason(error),
                   error == ENOMEM ? kOutOfMemory : kIllegalFunctionCall};
  };
  master_ = Descriptor(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  char name[128];
  if (!master_ || grantpt(master_.get()) != 0 || unlockpt(master_.get()) != 0 ||
      ptsname_r(master_.get(), name, sizeof name) != 0) {
    return failure();
  }
  // The child's side is set up before the child comes: its size, and UTF-8 for the line editing
  // of programs that read whole lines.
  Descriptor child_side(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!child_side) return failure();
  SetUpChildSide(child_side.get());

  std::vector<std::string> environment = ChildEnvironment();
  std::vector<char*> variables;
  variables.reserve(environment.size() + 1);
  for (std::string& variable : environment) variables.push_back(variable.data());
  variables.push_back(nullptr);
  const Result<pid_t> child =
      StartShell(command, {.terminal = name, .environment = variables.data()}, shell);
  // Only the child holds its side open now, so the terminal hangs up when the child is gone.
  child_side = Descriptor();
  if (!child) {
    master_ = Descriptor();
    return child.failure();
  }
  pid_ = *child;
  // The child's end as something to read (through syscall(2): the C library's header for it
  // lacks C linkage), for a wait that outlasts its terminal's hang-up.
  child_end_ = Descriptor(static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)));
  return Done{};
}

bool PtyHost::Pump(int timeout_ms) {
  if (!master_) return false;
  if (timeout_ms > 0) return Wait(WaitClock::now() + std::chrono::milliseconds(timeout_ms));
  Flush();
  const bool came = Drain(kPumpLimit);
  Flush();
  return came;
}

bool PtyHost::Wait(WaitClock::time_point deadline, std::span<pollfd> others) {
  Flush();
  std::vector<pollfd> fds(others.begin(), others.end());
  if (master_ && !hung_up_) {
    const short keys_waiting = to_child_.empty() ? 0 : POLLOUT;
    fds.push_back({master_.get(), static_cast<short>(POLLIN | keys_waiting), 0});
  }
  if (pid_ == 0 || reaped_) {
    // Ended, or never started: nothing to wait for.
    deadline = WaitClock::now();
  } else if (child_end_) {
    fds.push_back({child_end_.get(), POLLIN, 0});
  } else if (hung_up_) {
    // Nothing tells of the end but asking: asked again every so often.
    deadline = std::min(deadline, WaitClock::now() + std::chrono::milliseconds(100));
  }
  // A wait the system refuses finds nothing ready: the owner's loop asks again, as after a signal.
  static_cast<void>(PollUntil(fds, deadline));
  for (std::size_t i = 0; i < others.size(); ++i) others[i].revents = fds[i].revents;
  if (!master_) return false;
  const bool came = Drain(kPumpLimit);
  Flush();
  return came;
}

bool PtyHost::Drain(std::size_t limit) {
  bool came = false;
  char bytes[4096];
  for (std::size_t taken = 0; !hung_up_ && taken < limit;) {
    const ssize_t n = read(master_.get(), bytes, sizeof bytes);
    if (n > 0) {
      vterm_input_write(vt_, bytes, static_cast<std::size_t>(n));
      taken += static_cast<std::size_t>(n);
      came = true;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      break;
    } else {
      // EIO: every descriptor of the child's side is closed.
      hung_up_ = true;
    }
  }
  return came;
}

void PtyHost::SendKey(std::string_view key) {
  if (IsExtended(key)) {
    if (const TerminalKey* terminal = FindTerminalKey(key)) {
      vterm_keyboard_key(vt_, terminal->terminal_key, terminal->modifier);
    } else if (const std::optional<char> letter = AltLetterOf(key)) {
      vterm_keyboard_unichar(vt_, static_cast<std::uint32_t>(*letter), VTERM_MOD_ALT);
    }
  } else {
    for (const char c : key) {
      const auto byte = static_cast<unsigned char>(c);
      if (const TerminalKey* terminal = FindTerminalKey(std::string_view(&c, 1))) {
        vterm_keyboard_key(vt_, terminal->terminal_key, terminal->modifier);
      } else {
        // Other control characters (Ctrl with a letter) go as themselves, not as their glyphs.
        vterm_keyboard_unichar(vt_, byte < 32 || byte == 127 ? byte : kCp437ToUnicode[byte],
                               VTERM_MOD_NONE);
      }
    }
  }
  Flush();
}

bool PtyHost::Ended() {
  if (pid_ == 0) return true;
  if (!reaped_) reaped_ = ChildEnded(pid_);
  if (!reaped_) return false;
  // What it wrote before it ended waits in the terminal; whatever it left running may write on.
  Drain(kPumpLimit);
  return true;
}

pollfd PtyHost::Readiness() const {
  // A terminal whose child side is all closed is always ready, with nothing to read or to take.
  if (!master_ || hung_up_) return {-1, 0, 0};
  return {master_.get(), static_cast<short>(POLLIN | (to_child_.empty() ? 0 : POLLOUT)), 0};
}

void PtyHost::CopyTo(Screen& screen) const {
  VTermScreenCell cell;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      TextCell& out = screen.text.at(row + 1, column + 1);
      if (vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell) == 0) {
        out = TextCell{};
        continue;
      }
      const std::uint32_t c = cell.chars[0];
      // An empty cell, or the right half of a wide character, is a blank.
      if (c == 0 || c == std::numeric_limits<std::uint32_t>::max()) {
        out.character = ' ';
      } else {
        out.character = UnicodeToCp437(c).value_or('?');
      }
      out.attribute = CellAttribute(screen_, cell);
    }
  }
  VTermPos cursor{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
  screen.cursor_row = std::clamp(cursor.row + 1, 1, kRows);
  screen.cursor_column = std::clamp(cursor.col + 1, 1, kColumns);
  screen.cursor_visible = cursor_visible_;
}

void PtyHost::Flush() {
  while (master_ && !to_child_.empty()) {
    const ssize_t n = write(master_.get(), to_child_.data(), to_child_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The terminal is full (the child reads no keys) or gone: what is left waits or is dropped.
      if (n < 0 && errno != EAGAIN) to_child_.clear();
      return;
    }
    to_child_.erase(0, static_cast<std::size_t>(n));
  }
}

void PtyHost::Output(const char* bytes, std::size_t length, void* host) {
  static_cast<PtyHost*>(host)->to_child_.append(bytes, length);
}

}  // namespace sys
