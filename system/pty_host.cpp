#include "system/pty_host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include "display/errors.h"
#include "display/graphics/font.h"
#include "display/image/picture.h"

extern char** environ;

namespace display {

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

// The terminal's colour numbers 0-7 name black, red, green, yellow, blue, magenta, cyan and white;
// the palette's order is black, blue, green, cyan, red, magenta, brown and light grey.
constexpr std::uint8_t kAnsiToPalette[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::uint8_t NearestPaletteColour(int r, int g, int b) {
  std::uint8_t best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (std::uint8_t i = 0; i < kPalette.size(); ++i) {
    const int dr = r - kPalette[i].r, dg = g - kPalette[i].g, db = b - kPalette[i].b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return best;
}

// A cell's colour as a palette colour 0..15.
std::uint8_t PaletteColour(const VTermScreen* screen, VTermColor colour, std::uint8_t fallback) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return fallback;
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    const std::uint8_t idx = colour.indexed.idx;
    return kAnsiToPalette[idx & 7] | (idx & 8);
  }
  vterm_screen_convert_color_to_rgb(screen, &colour);
  return NearestPaletteColour(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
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

constexpr VTermKey FunctionKey(int n) { return static_cast<VTermKey>(VTERM_KEY_FUNCTION_0 + n); }

// The extended keys a terminal has sequences for, by the scan code that follows byte 0.
struct ExtendedKey {
  int scan_code;
  VTermKey key;
  VTermModifier modifier;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {72, VTERM_KEY_UP, VTERM_MOD_NONE},     {80, VTERM_KEY_DOWN, VTERM_MOD_NONE},
    {75, VTERM_KEY_LEFT, VTERM_MOD_NONE},   {77, VTERM_KEY_RIGHT, VTERM_MOD_NONE},
    {71, VTERM_KEY_HOME, VTERM_MOD_NONE},   {79, VTERM_KEY_END, VTERM_MOD_NONE},
    {73, VTERM_KEY_PAGEUP, VTERM_MOD_NONE}, {81, VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE},
    {82, VTERM_KEY_INS, VTERM_MOD_NONE},    {83, VTERM_KEY_DEL, VTERM_MOD_NONE},
    {133, FunctionKey(11), VTERM_MOD_NONE}, {134, FunctionKey(12), VTERM_MOD_NONE},
    {15, VTERM_KEY_TAB, VTERM_MOD_SHIFT},
};

// The keys whose key strings are control characters: Enter is CR and Backspace DEL on a terminal.
struct ControlKey {
  unsigned char byte;
  VTermKey key;
};
constexpr ControlKey kControlKeys[] = {
    {13, VTERM_KEY_ENTER}, {8, VTERM_KEY_BACKSPACE}, {9, VTERM_KEY_TAB}, {27, VTERM_KEY_ESCAPE}};

// Alt with a letter: byte 0 and the PC scan code of the letter key, a to z.
constexpr int kLetterScanCode[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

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
  static const VTermScreenCallbacks callbacks = {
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
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
}

PtyHost::~PtyHost() {
  // Closing the terminal hangs up on the child's session.
  if (master_ >= 0) close(master_);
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

Status PtyHost::Start(std::string_view command, const char* shell) {
  // A terminal that cannot be had is a failure to start like any other, but for memory.
  const auto failure = [this] {
    const int error = errno;
    if (master_ >= 0) close(std::exchange(master_, -1));
    return Failure{std::string("no se puede abrir un pseudoterminal: ") + std::strerror(error),
                   error == ENOMEM ? kOutOfMemory : kIllegalFunctionCall};
  };
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  char name[128];
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
      ptsname_r(master_, name, sizeof name) != 0) {
    return failure();
  }
  // The child's side is set up before the child comes: its size, and UTF-8 for the line editing
  // of programs that read whole lines.
  const int child_side = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (child_side < 0) return failure();
  const winsize size{.ws_row = kRows, .ws_col = kColumns, .ws_xpixel = 0, .ws_ypixel = 0};
  ioctl(child_side, TIOCSWINSZ, &size);
  termios modes{};
  if (tcgetattr(child_side, &modes) == 0) {
    modes.c_iflag |= IUTF8;
    tcsetattr(child_side, TCSANOW, &modes);
  }

  std::vector<std::string> environment = ChildEnvironment();
  std::vector<char*> variables;
  for (std::string& variable : environment) variables.push_back(variable.data());
  variables.push_back(nullptr);
  const Result<pid_t> child =
      StartShell(command, {.terminal = name, .environment = variables.data()}, shell);
  // Only the child holds its side open now, so the terminal hangs up when the child is gone.
  close(child_side);
  if (!child) {
    close(std::exchange(master_, -1));
    return child.failure();
  }
  pid_ = *child;
  return Done{};
}

bool PtyHost::Pump(int timeout_ms) {
  if (master_ < 0) return false;
  Flush();
  if (timeout_ms > 0 && hung_up_) {
    // Nothing more can come; the wait is kept all the same, so that a loop waiting for the
    // child's end does not spin.
    std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
  } else if (timeout_ms > 0) {
    pollfd terminal{master_, POLLIN, 0};
    poll(&terminal, 1, timeout_ms);
  }
  const bool came = Drain(kPumpLimit);
  Flush();
  return came;
}

bool PtyHost::Drain(std::size_t limit) {
  bool came = false;
  char bytes[4096];
  for (std::size_t taken = 0; !hung_up_ && taken < limit;) {
    const ssize_t n = read(master_, bytes, sizeof bytes);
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
  if (key.size() == 2 && key[0] == '\0') {
    const int scan_code = static_cast<unsigned char>(key[1]);
    if (scan_code >= 59 && scan_code <= 68) {
      vterm_keyboard_key(vt_, FunctionKey(scan_code - 58), VTERM_MOD_NONE);
    } else if (const auto* entry =
                   std::find_if(std::begin(kExtendedKeys), std::end(kExtendedKeys),
                                [&](const ExtendedKey& e) { return e.scan_code == scan_code; });
               entry != std::end(kExtendedKeys)) {
      vterm_keyboard_key(vt_, entry->key, entry->modifier);
    } else if (const int* letter =
                   std::find(std::begin(kLetterScanCode), std::end(kLetterScanCode), scan_code);
               letter != std::end(kLetterScanCode)) {
      vterm_keyboard_unichar(vt_, 'a' + (letter - std::begin(kLetterScanCode)), VTERM_MOD_ALT);
    }
  } else {
    for (const char c : key) {
      const auto byte = static_cast<unsigned char>(c);
      const auto* control = std::find_if(std::begin(kControlKeys), std::end(kControlKeys),
                                         [&](const ControlKey& k) { return k.byte == byte; });
      if (control != std::end(kControlKeys)) {
        vterm_keyboard_key(vt_, control->key, VTERM_MOD_NONE);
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
  while (master_ >= 0 && !to_child_.empty()) {
    const ssize_t n = write(master_, to_child_.data(), to_child_.size());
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

}  // namespace display
