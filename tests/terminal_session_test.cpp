// The built program on a real terminal: a tmux pane, half-block graphics, keys typed into it,
// and the terminal's settings compared before and after every way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>  // environ: the C++ compilers define _GNU_SOURCE, under which glibc declares it

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "display/text/utf8.h"
#include "help/help_pages.h"
#include "help/pager.h"
#include "tests/support/testing.h"

namespace help {
void PrintTo(const TerminalSize& size, std::ostream* out) {
  *out << size.columns << " x " << size.rows;
}
}  // namespace help

namespace {

using testing_support::ReadFile;

// Runs a shell command line; its standard output.
std::string Output(const std::string& command) {
  std::string out;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// Polls until `done` or the time is up; tells which.
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// A colour as a pane shows it: 24-bit RGB, a colour number of the terminal's (kNumbered + n), or
// kDefault, the terminal's own foreground or background.
constexpr int kDefault = -1;
constexpr int kNumbered = 1 << 24;
constexpr int Rgb(int r, int g, int b) { return (r << 16) | (g << 8) | b; }

struct PaneCell {
  char32_t character = U' ';
  int foreground = kDefault;
  int background = kDefault;
};

// The colour a basic SGR number sets: 30-37 and 90-97 the foreground, 40-47 and 100-107 the
// background, 39 and 49 the default one. False for any other number.
bool BasicColour(int n, PaneCell& colours) {
  struct Range {
    int first, last, colour;  // the numbers and the colour of the first
    bool background;
  };
  static constexpr Range kRanges[] = {{30, 37, 0, false}, {90, 97, 8, false},  {39, 39, -1, false},
                                      {40, 47, 0, true},  {100, 107, 8, true}, {49, 49, -1, true}};
  for (const Range& range : kRanges) {
    if (n < range.first || n > range.last) continue;
    (range.background ? colours.background : colours.foreground) =
        range.colour < 0 ? kDefault : kNumbered + range.colour + n - range.first;
    return true;
  }
  return false;
}

// Takes the SGR parameters `numbers` into the colours in force.
void ApplySgr(const std::vector<int>& numbers, PaneCell& colours) {
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n == 0) colours.foreground = colours.background = kDefault;
    if (BasicColour(n, colours) || (n != 38 && n != 48) || i + 1 >= numbers.size()) continue;
    // 38 and 48: a colour of the 256 (5; n) or in 24 bits (2; r; g; b).
    int& target = n == 38 ? colours.foreground : colours.background;
    if (numbers[i + 1] == 5 && i + 2 < numbers.size()) {
      target = kNumbered + numbers[i + 2];
      i += 2;
    } else if (numbers[i + 1] == 2 && i + 4 < numbers.size()) {
      target = Rgb(numbers[i + 2], numbers[i + 3], numbers[i + 4]);
      i += 4;
    }
  }
}

// Takes the control sequence at `at` (ESC [ ...): an SGR's colours into `colours`. Where it ends.
std::size_t TakeSequence(const std::string& pane, std::size_t at, PaneCell& colours) {
  // Parameter and intermediate bytes, then the final byte.
  std::size_t end = at + 2;
  while (end < pane.size() && pane[end] >= 0x20 && pane[end] <= 0x3f) ++end;
  if (end == pane.size()) return end;
  if (pane[end] == 'm') {
    std::vector<int> numbers;
    std::istringstream parameters(pane.substr(at + 2, end - at - 2));
    for (std::string number; std::getline(parameters, number, ';');) {
      numbers.push_back(number.empty() ? 0 : std::stoi(number));
    }
    if (numbers.empty()) numbers.push_back(0);
    ApplySgr(numbers, colours);
  }
  return end + 1;
}

// The cells of a pane as `capture-pane -p -e` writes it, row by row.
std::vector<std::vector<PaneCell>> PaneCells(const std::string& pane) {
  std::vector<std::vector<PaneCell>> rows(1);
  PaneCell colours;
  for (std::size_t at = 0; at < pane.size();) {
    if (pane[at] == '\n') {
      rows.emplace_back();
      ++at;
    } else if (pane.compare(at, 2, "\x1b[") == 0) {
      at = TakeSequence(pane, at, colours);
    } else {
      const display::Utf8Character c = display::DecodeUtf8(pane, at);
      PaneCell cell = colours;
      cell.character = c.length == 0 ? U'?' : c.code_point;
      rows.back().push_back(cell);
      at += c.length == 0 ? 1 : c.length;
    }
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// The pixels of a pane of half blocks, two to a cell: "▀" shows its foreground above its
// background, a blank its background twice; any other character is kText.
constexpr int kText = -2;
std::vector<std::vector<int>> HalfBlockPixels(const std::vector<std::vector<PaneCell>>& cells) {
  std::vector<std::vector<int>> pixels;
  for (const std::vector<PaneCell>& row : cells) {
    std::vector<int> upper, lower;
    for (const PaneCell& cell : row) {
      const bool block = cell.character == U'\u2580', blank = cell.character == U' ';
      upper.push_back(block ? cell.foreground : blank ? cell.background : kText);
      lower.push_back(block || blank ? cell.background : kText);
    }
    pixels.push_back(std::move(upper));
    pixels.push_back(std::move(lower));
  }
  return pixels;
}

// The instrument's screen area in a half-block picture, found by its blue, and its centre axes.
class ScreenArea {
 public:
  explicit ScreenArea(std::vector<std::vector<int>> pixels) : pixels_(std::move(pixels)) {
    for (int y = 0; y < static_cast<int>(pixels_.size()); ++y) {
      for (int x = 0; x < static_cast<int>(pixels_[y].size()); ++x) {
        if (pixels_[y][x] != kBlue) continue;
        left_ = std::min(left_, x);
        right_ = std::max(right_, x);
        top_ = std::min(top_, y);
        bottom_ = std::max(bottom_, y);
      }
    }
    if (Found()) {
      axis_x_ = Axis(left_, right_, true);
      axis_y_ = Axis(top_, bottom_, false);
    }
  }

  bool Found() const { return left_ < right_ && top_ < bottom_; }

  // Whether the trace goes through the centre axes unbroken: each row of the horizontal axis
  // shows it where the vertical one crosses (or a pixel beside), and each column of the vertical
  // axis likewise.
  bool TraceThroughTheAxes() const {
    if (axis_x_.first < 0 || axis_y_.first < 0) return false;
    for (int y = axis_y_.first; y <= axis_y_.second; ++y) {
      if (!ShowsTrace(y, axis_x_, false)) return false;
    }
    for (int x = axis_x_.first; x <= axis_x_.second; ++x) {
      if (!ShowsTrace(x, axis_y_, true)) return false;
    }
    return true;
  }

  // The area as text: '#' the trace's grey, 'o' black, '.' blue.
  std::string Drawn() const {
    std::string drawn = "axes at columns " + std::to_string(axis_x_.first) + "-" +
                        std::to_string(axis_x_.second) + ", rows " + std::to_string(axis_y_.first) +
                        "-" + std::to_string(axis_y_.second) + "\n";
    for (int y = top_; y <= bottom_; ++y) {
      for (int x = left_; x <= right_; ++x) {
        const int pixel = At(x, y);
        drawn += pixel == kGrey ? '#' : pixel == kBlack ? 'o' : pixel == kBlue ? '.' : '?';
      }
      drawn += '\n';
    }
    return drawn;
  }

 private:
  static constexpr int kBlue = Rgb(0, 0, 170), kBlack = Rgb(0, 0, 0), kGrey = Rgb(170, 170, 170);

  int At(int x, int y) const {
    if (y < 0 || x < 0 || y >= static_cast<int>(pixels_.size())) return kDefault;
    const std::vector<int>& row = pixels_[static_cast<std::size_t>(y)];
    return x < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(x)] : kDefault;
  }

  // Whether column or row `i` is dark (black, or the trace's grey) all across the area within
  // its edges, as a line of the grid or an axis is once shrunk.
  bool Line(int i, bool column) const {
    for (int j = column ? top_ + 1 : left_ + 1; j < (column ? bottom_ : right_); ++j) {
      const int pixel = column ? At(i, j) : At(j, i);
      if (pixel != kBlack && pixel != kGrey) return false;
    }
    return true;
  }

  // The run of lines nearest the middle of first .. last: the centre axis, a thick one once
  // shrunk; -1, -1 when there is none.
  std::pair<int, int> Axis(int first, int last, bool column) const {
    const int middle = (first + last) / 2;
    std::pair<int, int> run{-1, -1};
    for (int d = 0; d <= (last - first) / 2 && run.first < 0; ++d) {
      if (Line(middle - d, column)) {
        run = {middle - d, middle - d};
      } else if (Line(middle + d, column)) {
        run = {middle + d, middle + d};
      }
    }
    if (run.first < 0) return run;
    while (Line(run.first - 1, column)) --run.first;
    while (Line(run.second + 1, column)) ++run.second;
    return run;
  }

  // Whether line `i` shows the trace within `across` or a pixel beside it.
  bool ShowsTrace(int i, std::pair<int, int> across, bool column) const {
    for (int j = across.first - 1; j <= across.second + 1; ++j) {
      if ((column ? At(i, j) : At(j, i)) == kGrey) return true;
    }
    return false;
  }

  std::vector<std::vector<int>> pixels_;
  int left_ = 1 << 20, right_ = -1, top_ = 1 << 20, bottom_ = -1;
  std::pair<int, int> axis_x_{-1, -1}, axis_y_{-1, -1};
};

// Rows of text joined into one, blank rows left out, as a reader reads text broken into rows.
std::string Joined(const std::string& text) {
  std::string joined;
  std::istringstream rows(text);
  for (std::string row; std::getline(rows, row);) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    if (!row.empty()) joined += (joined.empty() ? "" : " ") + row;
  }
  return joined;
}

// The help program of the sessions: it notes its pid and the terminal's settings while it runs
// and waits for a line.
constexpr char kStandInHelp[] =
    "#!/bin/sh\necho $$ > help.pid\nstty -a > during.txt\necho 'ayuda: pulse Enter'\nread line\n";

// A tmux server of the test's own, with one pane of 120 x 40 cells that runs the program through
// a script: the terminal's settings before, the program (its pid written down first), its exit
// status, the settings after; then the pane waits to be read. The program is a copy in the test's
// folder, with the help program beside it, as they are installed: of the program under test
// (testing_support::ProgramUnderTest).
class TerminalSession : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    std::string pattern = testing::TempDir() + "terminal_session_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
    std::ofstream(dir_ + "tmux.conf") << "set -g status off\n";
    ASSERT_EQ(mkdir((dir_ + "bin").c_str(), 0755), 0);
    const std::filesystem::path program = testing_support::ProgramUnderTest(OSC_BINARY);
    std::filesystem::copy_file(program, dir_ + "bin/osciloscopio");
    if (help_ == Help::kReal) {
      std::filesystem::copy_file(program == OSC_BINARY ? std::filesystem::path(OSC_HELP_BINARY)
                                                       : program.parent_path() / "AYUDA",
                                 dir_ + "bin/AYUDA");
    }
    if (help_ == Help::kStandIn) WriteHelp(kStandInHelp);
    std::ofstream(dir_ + "run.sh")
        << "cd " << Quoted(dir_) << "\n"
        << "PATH=" << (path_.empty() ? Quoted(dir_ + "bin") + ":$PATH" : path_) << "\n"
        << "trap : INT\n"   // Ctrl+C is for the program, not for the script
        << "ulimit -c 0\n"  // a crash leaves no core file
        << "stty -a > before.txt\n"
        << "sh -c 'echo $$ > pid.txt; exec " << launch_ << " \"$0\" " << options_ << "' "
        << Quoted(dir_ + "bin/osciloscopio")
        << "\n"
        // The settings after are written down before the status that says they are there.
        << "status=$?\n"
        << "stty -a > after.txt\n"
        << "echo $status > status.new && mv status.new status.txt\n"
        << "exec sleep 600\n";
    // Under a shell: an interactive one with job control, in the test's folder, at whose prompt
    // the test types; its messages in English, its history nowhere.
    const std::string pane = under_a_shell_ ? "-c " + Quoted(dir_) +
                                                  " \"env -u LC_ALL LC_MESSAGES=C PS1='osc> ' "
                                                  "HISTFILE= bash --norc --noprofile -i\""
                                            : "'sh " + dir_ + "run.sh'";
    Tmux("-f " + Quoted(dir_ + "tmux.conf") + " new-session -d -s main -x 120 -y 40 " + pane);
    started_ = true;
  }

  // The folder goes, with its copies of the programs, unless the test failed and it tells why.
  void TearDown() override {
    if (started_) Tmux("kill-server");
    if (!dir_.empty() && !HasFailure()) std::filesystem::remove_all(dir_);
  }

  std::string Tmux(const std::string& arguments) {
    return Output("timeout 20 tmux -u -S " + Quoted(dir_ + "tmux.socket") + " " + arguments +
                  " 2>&1");
  }

  std::string Pane(const char* session = "main") {
    return Tmux(std::string("capture-pane -p -e -t ") + session);
  }
  std::string PaneText() { return Tmux("capture-pane -p -t main"); }
  // The pane's cells with their colours, the blanks at the ends of rows kept.
  std::vector<std::vector<PaneCell>> PaneCellsWithBlanks() {
    return PaneCells(Tmux("capture-pane -p -e -N -t main"));
  }
  std::string PaneFlags() { return Tmux("display -p -t main '#{alternate_on} #{cursor_flag}'"); }
  void Type(const std::string& keys) { Tmux("send-keys -t main " + keys); }

  // The picture is up: half blocks, the screen area's blue in 24-bit colour.
  bool PictureShown(const char* session = "main") {
    const std::string pane = Pane(session);
    return pane.find("\u2580") != std::string::npos &&
           pane.find("48;2;0;0;170m") != std::string::npos;
  }

  bool PictureComesUp() {
    return WaitFor([&] { return PictureShown(); }, std::chrono::seconds(20));
  }

  // The program ends with this exit status and the terminal is as it was before.
  void ExpectEnd(const std::string& status, std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto written = [&] { return ReadFile(dir_ + "status.txt"); };
    ASSERT_TRUE(WaitFor([&] { return !written().empty(); }, limit)) << PaneText();
    EXPECT_EQ(written(), status);
    EXPECT_EQ(ReadFile(dir_ + "after.txt"), ReadFile(dir_ + "before.txt"));
    EXPECT_FALSE(ReadFile(dir_ + "before.txt").empty());
    // Out of the alternate screen, the cursor shown.
    EXPECT_EQ(PaneFlags(), "0 1\n");
  }

  void Signal(const std::string& name) {
    std::string pid = ReadFile(dir_ + "pid.txt");
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    Output("kill -" + name + " " + pid);
  }

  // Resizes the pane; true once its terminal has the new size, which the program is told of.
  bool Resize(int columns, int rows) {
    Tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
    std::string tty = Tmux("display -p -t main '#{pane_tty}'");
    tty = tty.substr(0, tty.find('\n'));
    const std::string size = std::to_string(rows) + " " + std::to_string(columns) + "\n";
    return WaitFor([&] { return Output("stty size -F " + tty) == size; }, std::chrono::seconds(10));
  }

  // F1, until the help program shows.
  bool HelpComesUp() {
    Type("F1");
    return WaitFor([&] { return PaneText().find("ayuda: pulse Enter") != std::string::npos; },
                   std::chrono::seconds(10));
  }

  // The help program in the program's folder, in place of the one there.
  void WriteHelp(const std::string& script) {
    const std::string file = dir_ + "bin/AYUDA";
    std::ofstream(file + ".new") << script;
    ASSERT_EQ(chmod((file + ".new").c_str(), 0755), 0);
    ASSERT_EQ(rename((file + ".new").c_str(), file.c_str()), 0);
  }

  void Signal(int number) {
    std::string pid = ReadFile(dir_ + "pid.txt");
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    Output("kill -" + std::to_string(number) + " " + pid);
  }

  // How many times the program has gone to sleep and been woken (its voluntary context switches,
  // as the kernel counts them); -1 when it cannot be told.
  long Wakeups() {
    std::string pid = ReadFile(dir_ + "pid.txt");
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    std::istringstream status(ReadFile("/proc/" + pid + "/status"));
    constexpr std::string_view kField = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with(kField)) return std::stol(line.substr(kField.size()));
    }
    return -1;
  }

  // Left alone for two seconds, once what it was doing has settled, the program sleeps: it wakes
  // no more than a couple of times.
  void ExpectAsleep(const char* where) {
    SCOPED_TRACE(where);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long before = Wakeups();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long after = Wakeups();
    ASSERT_GE(before, 0);
    EXPECT_LE(after - before, 2);
  }

  // What still runs in the pane's session besides the pane's own process, which waits once the
  // program has ended: what the program or its help left behind. A corpse waiting for init to
  // reap it counts as gone.
  std::string Leftovers() {
    std::string pane = Tmux("display -p -t main '#{pane_pid}'");
    pane = pane.substr(0, pane.find('\n'));
    std::string left;
    std::istringstream processes(Output("ps -o pid=,stat=,args= -s " + pane));
    for (std::string line; std::getline(processes, line);) {
      std::istringstream fields(line);
      std::string pid, stat;
      fields >> pid >> stat;
      if (pid != pane && !stat.starts_with("Z")) left += line + "\n";
    }
    return left;
  }

  // Nothing is left running within a few seconds.
  void ExpectNoLeftovers() {
    EXPECT_TRUE(WaitFor([&] { return Leftovers().empty(); }, std::chrono::seconds(5)))
        << Leftovers();
  }

  enum class Help { kStandIn, kReal, kNone };
  Help help_ = Help::kStandIn;  // the help program beside the program
  std::string path_;            // PATH for the program; empty: its folder, then the test's own
  std::string launch_ = "env COLORTERM=truecolor";  // what starts the program
  std::string options_ = "--terminal";              // the program's options
  bool under_a_shell_ = false;  // the pane runs an interactive shell, not the program
  std::string dir_;
  bool started_ = false;
};

// The shared objects a process has mapped, as /proc/PID/maps names them.
std::string MappedFiles(const std::string& pid) {
  std::string files;
  std::ifstream maps("/proc/" + pid + "/maps");
  for (std::string line; std::getline(maps, line);) {
    if (const std::size_t slash = line.find('/'); slash != std::string::npos) {
      files += line.substr(slash) + "\n";
    }
  }
  return files;
}

// With --terminal, and without a front-end option where a desktop is named but the window's
// module is not beside the program (the copy has none), the picture comes up on the terminal, and
// the program maps none of the desktop's libraries.
class TerminalWithoutTheDesktop : public TerminalSession,
                                  public testing::WithParamInterface<const char*> {
 protected:
  TerminalWithoutTheDesktop() {
    options_ = GetParam();
    launch_ = "env COLORTERM=truecolor DISPLAY=:4711";
  }
};

TEST_P(TerminalWithoutTheDesktop, MapsNoDesktopLibrary) {
  ASSERT_TRUE(PictureComesUp()) << Pane();
  std::string pid = ReadFile(dir_ + "pid.txt");
  while (!pid.empty() && pid.back() == '\n') pid.pop_back();
  const std::string files = MappedFiles(pid);
  ASSERT_NE(files.find("/libc.so"), std::string::npos) << files;
  EXPECT_EQ(testing_support::DesktopLibrariesNamed(files), std::vector<std::string>{}) << files;
  Signal("TERM");
  ExpectEnd("143\n");
}

INSTANTIATE_TEST_SUITE_P(TerminalSession, TerminalWithoutTheDesktop,
                         testing::Values("--terminal", ""),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return *info.param != '\0' ? "Chosen" : "ByDefault";
                         });

TEST_F(TerminalSession, KeysThenEscLeaveTheNoticeOnTheTerminal) {
  ASSERT_TRUE(PictureComesUp()) << Pane();
  EXPECT_EQ(PaneFlags(), "1 0\n");
  // The time base one step slower: the trace and its label change.
  const std::string before = Pane();
  Type("Right");
  EXPECT_TRUE(WaitFor([&] { return Pane() != before; }, std::chrono::seconds(10)));
  // The frequency prompt: typed digits, Enter.
  Type("F 5 0 Enter");
  Type("Escape");
  // The notice as real text in its colours (green) while it is typed out, at 18 characters a
  // second, about 30 seconds.
  EXPECT_TRUE(WaitFor(
      [&] {
        const std::string pane = Pane();
        return pane.find("\x1b[38;2;0;170;0m> Programa Simulador") != std::string::npos &&
               PaneFlags() == "1 0\n";
      },
      std::chrono::seconds(20)))
      << Pane();
  // Every cell is sent with its background, black too, so that a light terminal shows the
  // notice as on a black screen: on the program's screen, and in the notice's echo after it has
  // ended, every cell of its rows.
  const auto cells_without_background = [](const std::vector<std::vector<PaneCell>>& cells,
                                           int rows, int columns) {
    int count = 0;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const bool there = r < static_cast<int>(cells.size()) &&
                           c < static_cast<int>(cells[static_cast<std::size_t>(r)].size());
        count +=
            !there ||
            cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].background == kDefault;
      }
    }
    return count;
  };
  EXPECT_EQ(cells_without_background(PaneCellsWithBlanks(), 40, 120), 0) << Pane();
  ExpectEnd("0\n", std::chrono::seconds(90));
  EXPECT_NE(PaneText().find("> Programa Simulador de Osciloscopio"), std::string::npos)
      << PaneText();
  // The notice's rows end on row 16.
  EXPECT_EQ(cells_without_background(PaneCellsWithBlanks(), 16, 80), 0) << Pane();
  const std::vector<std::vector<PaneCell>> echo = PaneCellsWithBlanks();
  ASSERT_GT(echo.size(), 15u);
  ASSERT_GT(echo[0].size(), 3u);
  EXPECT_EQ(echo[0][1].character, U'>');
  EXPECT_EQ(echo[0][1].background, kNumbered + 0);  // black
  EXPECT_EQ(echo[0][1].foreground, kNumbered + 2);  // green
}

TEST_F(TerminalSession, TheHelpProgramRunsOnTheTerminalItself) {
  ASSERT_TRUE(PictureComesUp()) << Pane();
  // The help has the terminal as the user had it: out of raw mode, on the normal screen.
  ASSERT_TRUE(HelpComesUp()) << PaneText();
  EXPECT_EQ(PaneFlags(), "0 1\n");
  EXPECT_EQ(ReadFile(dir_ + "during.txt"), ReadFile(dir_ + "before.txt"));
  // Back in the program: the picture again, keys in raw mode.
  Type("Enter");
  EXPECT_TRUE(
      WaitFor([&] { return PaneFlags() == "1 0\n" && PictureShown(); }, std::chrono::seconds(10)));
  Signal("TERM");
  ExpectEnd("143\n");
}

// Waiting for a key, in the main loop or in a number entry, and waiting for the help program,
// nothing pending: the program sleeps until something comes. (After the closing notice the
// terminal's program has ended.)
TEST_F(TerminalSession, SleepsWhileItWaitsAndNothingHappens) {
  ASSERT_TRUE(PictureComesUp()) << Pane();
  ExpectAsleep("the main loop");
  const std::string before = Pane();
  Type("F 5");
  ASSERT_TRUE(WaitFor([&] { return Pane() != before; }, std::chrono::seconds(10)));
  ExpectAsleep("the frequency's entry");
  Type("Enter");
  ASSERT_TRUE(HelpComesUp()) << PaneText();
  ExpectAsleep("the help program");
  Type("Enter");
  ASSERT_TRUE(
      WaitFor([&] { return PaneFlags() == "1 0\n" && PictureShown(); }, std::chrono::seconds(10)));
  // Still awake to what comes: a key is taken at once, and a signal ends it.
  const std::string shown = Pane();
  Type("Right");
  EXPECT_TRUE(WaitFor([&] { return Pane() != shown; }, std::chrono::seconds(10)));
  Signal("TERM");
  ExpectEnd("143\n");
}

TEST_F(TerminalSession, AResizedTerminalIsDrawnAnew) {
  ASSERT_TRUE(PictureComesUp()) << Pane();
  Tmux("resize-window -t main -x 80 -y 24");
  // Drawn as by a program started at that size.
  Tmux("new-session -d -s fresh -x 80 -y 24 'env COLORTERM=truecolor " + Quoted(OSC_BINARY) +
       " --terminal'");
  ASSERT_TRUE(WaitFor([&] { return PictureShown("fresh"); }, std::chrono::seconds(20)));
  EXPECT_TRUE(WaitFor([&] { return Pane() == Pane("fresh"); }, std::chrono::seconds(10)))
      << Pane() << "\n"
      << Pane("fresh");
}

TEST_F(TerminalSession, SigtermGivesTheTerminalBack) {
  ASSERT_TRUE(PictureComesUp()) << Pane();
  Signal("TERM");
  ExpectEnd("143\n");
}

TEST_F(TerminalSession, CtrlCEndsTheProgram) {
  ASSERT_TRUE(PictureComesUp()) << Pane();
  Type("C-c");
  ExpectEnd("130\n");
}

// The end signals besides SIGTERM, sent to the program alone, as kill(1) does.
class EndSignal : public TerminalSession, public testing::WithParamInterface<const char*> {};

TEST_P(EndSignal, GivesTheTerminalBackWith128PlusTheSignal) {
  const std::string name = GetParam();
  ASSERT_TRUE(PictureComesUp()) << Pane();
  Signal(name);
  const int number = name == "INT" ? SIGINT : name == "HUP" ? SIGHUP : SIGQUIT;
  ExpectEnd(std::to_string(128 + number) + "\n");
}

INSTANTIATE_TEST_SUITE_P(TerminalSession, EndSignal, testing::Values("INT", "HUP", "QUIT"));

// True once the process is gone or no more than a corpse waiting to be reaped.
// A pid as the pane printed it; anything else names no process, which has ended.
bool ProcessEnded(const std::string& pid) {
  pid_t number = 0;
  const auto [end, error] = std::from_chars(pid.data(), pid.data() + pid.size(), number);
  if (error != std::errc{} || end != pid.data() + pid.size()) return true;
  return testing_support::ProcessEnded(number);
}

// A signal by its name and number, and the exit status the program is to end with.
struct SignalCase {
  const char* name;
  int number;
};

std::string PrintSignal(const testing::TestParamInfo<SignalCase>& info) { return info.param.name; }
void PrintTo(const SignalCase& signal, std::ostream* out) { *out << "SIG" << signal.name; }

// The signals whose default is to end the process and which the program does not use: each ends it
// as SIGTERM does, the terminal given back, with the status the signal's default would have given.
const SignalCase kUnusedSignals[] = {
    {"USR1", SIGUSR1},   {"USR2", SIGUSR2}, {"ALRM", SIGALRM},     {"VTALRM", SIGVTALRM},
    {"PROF", SIGPROF},   {"PIPE", SIGPIPE}, {"XCPU", SIGXCPU},     {"XFSZ", SIGXFSZ},
    {"POLL", SIGPOLL},   {"PWR", SIGPWR},   {"STKFLT", SIGSTKFLT}, {"RTMIN", SIGRTMIN},
    {"RTMAX", SIGRTMAX},
};

class UnusedSignal : public TerminalSession, public testing::WithParamInterface<SignalCase> {};

TEST_P(UnusedSignal, GivesTheTerminalBackWith128PlusTheSignal) {
  ASSERT_TRUE(PictureComesUp()) << Pane();
  Signal(GetParam().number);
  ExpectEnd(std::to_string(128 + GetParam().number) + "\n");
}

INSTANTIATE_TEST_SUITE_P(TerminalSession, UnusedSignal, testing::ValuesIn(kUnusedSignals),
                         PrintSignal);

// A crash gives the terminal back and then takes its course: the process ends by the signal,
// which the shell reports as 128 + its number.
const SignalCase kCrashSignals[] = {
    {"SEGV", SIGSEGV}, {"BUS", SIGBUS}, {"ABRT", SIGABRT}, {"TRAP", SIGTRAP}, {"SYS", SIGSYS},
};

class CrashSignal : public TerminalSession, public testing::WithParamInterface<SignalCase> {};

TEST_P(CrashSignal, GivesTheTerminalBackAndEndsByTheSignal) {
  ASSERT_TRUE(PictureComesUp()) << Pane();
  Signal(GetParam().number);
  ExpectEnd(std::to_string(128 + GetParam().number) + "\n");
}

INSTANTIATE_TEST_SUITE_P(TerminalSession, CrashSignal, testing::ValuesIn(kCrashSignals),
                         PrintSignal);

// Every end while the help program has the terminal ends the help first: nothing of it is left
// running, and the terminal is as the user had it. The end signals hang up on it, a crash kills
// it.
const SignalCase kEndsDuringTheHelp[] = {
    {"TERM", SIGTERM}, {"HUP", SIGHUP}, {"USR1", SIGUSR1}, {"ALRM", SIGALRM}, {"SEGV", SIGSEGV},
};

class EndSignalDuringTheHelp : public TerminalSession,
                               public testing::WithParamInterface<SignalCase> {};

TEST_P(EndSignalDuringTheHelp, HangsUpOnTheHelpAndGivesTheTerminalBack) {
  ASSERT_TRUE(PictureComesUp()) << Pane();
  ASSERT_TRUE(HelpComesUp()) << PaneText();
  std::string help = ReadFile(dir_ + "help.pid");
  while (!help.empty() && help.back() == '\n') help.pop_back();
  ASSERT_FALSE(help.empty());
  Signal(GetParam().number);
  ExpectEnd(std::to_string(128 + GetParam().number) + "\n");
  EXPECT_TRUE(WaitFor([&] { return ProcessEnded(help); }, std::chrono::seconds(5)))
      << "the help program " << help << " still runs";
  ExpectNoLeftovers();
}

INSTANTIATE_TEST_SUITE_P(TerminalSession, EndSignalDuringTheHelp,
                         testing::ValuesIn(kEndsDuringTheHelp), PrintSignal);

// The same with the real help program, which pages on the alternate screen in raw mode.
class EndSignalDuringTheRealHelp : public EndSignalDuringTheHelp {
 protected:
  EndSignalDuringTheRealHelp() { help_ = Help::kReal; }
};

TEST_P(EndSignalDuringTheRealHelp, EndsTheHelpAndGivesTheTerminalBack) {
  ASSERT_TRUE(PictureComesUp()) << Pane();
  Type("F1");
  ASSERT_TRUE(
      WaitFor([&] { return PaneText().find("Ayuda del osciloscopio") != std::string::npos; },
              std::chrono::seconds(10)))
      << PaneText();
  EXPECT_NE(Leftovers().find("AYUDA"), std::string::npos) << Leftovers();
  Signal(GetParam().number);
  ExpectEnd(std::to_string(128 + GetParam().number) + "\n");
  ExpectNoLeftovers();
}

INSTANTIATE_TEST_SUITE_P(TerminalSession, EndSignalDuringTheRealHelp,
                         testing::ValuesIn(kEndsDuringTheHelp), PrintSignal);

// A help program that will not be hung up on, and has taken the alternate screen, hidden the
// cursor and changed the terminal's settings: it is killed after its grace, and the program puts
// the terminal back as the user had it.
TEST_F(TerminalSession, AHelpThatIgnoresTheHangUpIsKilledAndTheTerminalComesBack) {
  WriteHelp(
      "#!/bin/sh\ntrap '' HUP\necho $$ > help.pid\nprintf '\\033[?1049h\\033[?25l'\n"
      "stty -echo -icanon\necho 'ayuda: pulse Enter'\nread line\n");
  ASSERT_TRUE(PictureComesUp()) << Pane();
  ASSERT_TRUE(HelpComesUp()) << PaneText();
  EXPECT_EQ(PaneFlags(), "1 0\n");
  Signal("TERM");
  ExpectEnd("143\n");
  ExpectNoLeftovers();
}

// F1 finds the help program installed beside the program before any other, with the search path
// of a bare system or no environment at all.
struct Surroundings {
  const char* name;
  const char* path;    // PATH for the program
  const char* launch;  // what starts it
  const char* search;  // where the program's message says the help was looked for but there
};

const Surroundings kBareSystems[] = {
    {"SystemPath", "/usr/bin:/bin", "env COLORTERM=truecolor", "PATH"},
    {"EmptyEnvironment", "/usr/bin:/bin", "env -i TERM=\"$TERM\" COLORTERM=truecolor",
     "la ruta del sistema (/bin:/usr/bin)"},
};

std::string PrintSurroundings(const testing::TestParamInfo<Surroundings>& info) {
  return info.param.name;
}
void PrintTo(const Surroundings& surroundings, std::ostream* out) { *out << surroundings.name; }

class OnABareSystem : public TerminalSession, public testing::WithParamInterface<Surroundings> {
 protected:
  explicit OnABareSystem(Help help = Help::kReal) {
    help_ = help;
    path_ = GetParam().path;
    launch_ = GetParam().launch;
  }
};

class HelpBesideTheProgram : public OnABareSystem {};

TEST_P(HelpBesideTheProgram, IsTheOneF1Runs) {
  ASSERT_TRUE(PictureComesUp()) << Pane();
  Type("F1");
  EXPECT_TRUE(
      WaitFor([&] { return PaneText().find("Ayuda del osciloscopio") != std::string::npos; },
              std::chrono::seconds(10)))
      << PaneText();
  Type("Escape");
  EXPECT_TRUE(
      WaitFor([&] { return PaneFlags() == "1 0\n" && PictureShown(); }, std::chrono::seconds(10)));
  Signal("TERM");
  ExpectEnd("143\n");
}

INSTANTIATE_TEST_SUITE_P(TerminalSession, HelpBesideTheProgram, testing::ValuesIn(kBareSystems),
                         PrintSurroundings);

// No help program anywhere: the program says so on its own screen, in Spanish, until a key is
// pressed, and then draws the instrument again.
class NoHelpProgram : public OnABareSystem {
 protected:
  NoHelpProgram() : OnABareSystem(Help::kNone) {}
};

TEST_P(NoHelpProgram, IsToldOnTheScreenUntilAKey) {
  ASSERT_TRUE(PictureComesUp()) << Pane();
  Type("F1");
  // The message as one text, however it is broken into rows.
  const auto message = [&] {
    std::string text;
    for (const char c : PaneText()) {
      if (c != '\n') {
        text += c;
      } else if (!text.empty() && text.back() != ' ') {
        text += ' ';
      }
    }
    return text;
  };
  EXPECT_TRUE(WaitFor(
      [&] {
        return message().find("No se encuentra el programa AYUDA ni en la carpeta del simulador (" +
                              dir_ + "bin) ni en " + GetParam().search +
                              ". Pulse una tecla para volver al osciloscopio.") !=
               std::string::npos;
      },
      std::chrono::seconds(10)))
      << PaneText();
  EXPECT_EQ(PaneText().find("not found"), std::string::npos) << PaneText();
  EXPECT_EQ(PaneFlags(), "1 0\n");
  Type("Enter");
  EXPECT_TRUE(WaitFor([&] { return PictureShown(); }, std::chrono::seconds(10))) << PaneText();
  // The key that ended the message was not the program's: it still runs, as it was.
  EXPECT_TRUE(ReadFile(dir_ + "status.txt").empty());
  Signal("TERM");
  ExpectEnd("143\n");
}

INSTANTIATE_TEST_SUITE_P(TerminalSession, NoHelpProgram, testing::ValuesIn(kBareSystems),
                         PrintSurroundings);

// Ctrl+C and Ctrl+\ belong to the help program while it runs: sent to the program, they end
// nothing, and the program goes on once the help is left.
TEST_F(TerminalSession, InterruptsDuringTheHelpAreTheHelps) {
  ASSERT_TRUE(PictureComesUp()) << Pane();
  ASSERT_TRUE(HelpComesUp()) << PaneText();
  Signal("INT");
  Signal("QUIT");
  Type("Enter");
  EXPECT_TRUE(
      WaitFor([&] { return PaneFlags() == "1 0\n" && PictureShown(); }, std::chrono::seconds(10)));
  EXPECT_TRUE(ReadFile(dir_ + "status.txt").empty());
  Signal("TERM");
  ExpectEnd("143\n");
}

TEST_F(TerminalSession, SuspendGivesTheTerminalBackAndResumeTakesIt) {
  ASSERT_TRUE(PictureComesUp()) << Pane();
  const std::string tty = Tmux("display -p -t main '#{pane_tty}'");
  const std::string settings = "stty -a -F " + tty.substr(0, tty.find('\n'));
  EXPECT_NE(Output(settings).find("-icanon"), std::string::npos);
  Signal("TSTP");
  EXPECT_TRUE(WaitFor([&] { return PaneFlags() == "0 1\n"; }, std::chrono::seconds(10)));
  EXPECT_EQ(Output(settings), ReadFile(dir_ + "before.txt"));
  // Resumed: raw mode, the alternate screen and the picture again.
  Signal("CONT");
  EXPECT_TRUE(WaitFor([&] { return PaneFlags() == "1 0\n"; }, std::chrono::seconds(10)));
  EXPECT_TRUE(WaitFor([&] { return PictureShown(); }, std::chrono::seconds(10)));
  EXPECT_NE(Output(settings).find("-icanon"), std::string::npos);
  Signal("TERM");
  ExpectEnd("143\n");
}

// Tmux shows the strings a program sends it (APC) as the pane's title; the program sends none.
TEST_F(TerminalSession, LeavesThePanesTitleAlone) {
  ASSERT_TRUE(PictureComesUp()) << Pane();
  const std::string title = Tmux("display -p -t main '#{pane_title}'");
  EXPECT_EQ(title.find("Gi="), std::string::npos) << title;
}

// The program as a job of an interactive shell, as a user starts it: suspended with Ctrl+Z, put
// in the background, started there, and then ended with the shell's `kill %1` (SIGTERM, then
// SIGCONT, to a stopped job): it ends at once with status 143, where it used to wake in the
// background, stop at its first change of the terminal's settings and wait for `fg`.
struct JobCase {
  const char* name;
  const char* start;  // the command line typed
  bool suspend;       // Ctrl+Z once the picture is up
  bool background;    // then `bg`
};

void PrintTo(const JobCase& c, std::ostream* out) { *out << c.name; }

class AsAJob : public TerminalSession, public testing::WithParamInterface<JobCase> {
 protected:
  AsAJob() { under_a_shell_ = true; }

  void SetUp() override {
    TerminalSession::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (std::system("command -v bash >/dev/null 2>&1") != 0) GTEST_SKIP() << "no bash";
    std::ofstream(dir_ + "job.sh")
        << "echo $$ > pid.txt\nexec env COLORTERM=truecolor bin/osciloscopio --terminal\n";
    ASSERT_TRUE(WaitFor([&] { return PaneText().find("osc>") != std::string::npos; },
                        std::chrono::seconds(10)))
        << PaneText();
  }

  // Types a command line at the shell's prompt.
  void Enter(const std::string& line) {
    Tmux("send-keys -t main -l " + Quoted(line));
    Type("Enter");
  }

  // The program's state as the kernel tells it ('T' stopped), or 0 once it has gone.
  char State() {
    std::string pid = ReadFile(dir_ + "pid.txt");
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    if (pid.empty()) return '?';
    const std::string stat = ReadFile("/proc/" + pid + "/stat");
    const std::size_t name_end = stat.rfind(')');
    return name_end == std::string::npos || name_end + 2 >= stat.size() ? '\0' : stat[name_end + 2];
  }

  bool Stops() {
    return WaitFor([&] { return State() == 'T'; }, std::chrono::seconds(10));
  }
};

TEST_P(AsAJob, EndsAtTheShellsKillAndTheShellGoesOn) {
  const JobCase& c = GetParam();
  Enter("stty -a > before.txt");
  ASSERT_TRUE(
      WaitFor([&] { return !ReadFile(dir_ + "before.txt").empty(); }, std::chrono::seconds(10)));
  Enter(c.start);
  if (c.suspend) {
    ASSERT_TRUE(PictureComesUp()) << Pane();
    Type("C-z");
    ASSERT_TRUE(Stops()) << PaneText();
  }
  if (c.background) {
    Enter("bg");
    // The shell says so once it has resumed the job, which then stops again at the terminal.
    ASSERT_TRUE(WaitFor([&] { return PaneText().find("job.sh &") != std::string::npos; },
                        std::chrono::seconds(10)))
        << PaneText();
  }
  ASSERT_TRUE(Stops()) << PaneText();
  Enter("kill %1");
  EXPECT_TRUE(WaitFor([&] { return State() == '\0'; }, std::chrono::seconds(10)))
      << "still there, in state " << State() << "\n"
      << PaneText();
  // The prompt answers, the shell tells the job's status, and the terminal is as it was.
  Enter("echo prompt-$((6*7)); stty -a > after.txt");
  EXPECT_TRUE(WaitFor([&] { return PaneText().find("prompt-42") != std::string::npos; },
                      std::chrono::seconds(10)))
      << PaneText();
  EXPECT_NE(PaneText().find("Exit 143"), std::string::npos) << PaneText();
  ASSERT_TRUE(
      WaitFor([&] { return !ReadFile(dir_ + "after.txt").empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(ReadFile(dir_ + "after.txt"), ReadFile(dir_ + "before.txt"));
  EXPECT_EQ(PaneFlags(), "0 1\n");
}

INSTANTIATE_TEST_SUITE_P(
    TerminalSession, AsAJob,
    testing::Values(JobCase{"Suspended", "sh job.sh", true, false},
                    JobCase{"SuspendedThenInTheBackground", "sh job.sh", true, true},
                    JobCase{"StartedInTheBackground", "sh job.sh &", false, false}),
    [](const testing::TestParamInfo<JobCase>& info) { return std::string(info.param.name); });

// Below a picture shrunk to fit, the four settings as the readouts show them and the entry being
// typed are plain text, at every size from 80 x 24 to 200 x 60.
TEST_F(TerminalSession, TheSettingsAndTheEntryAreTextBelowThePicture) {
  ASSERT_TRUE(PictureComesUp()) << Pane();
  const std::string settings =
      "Sensibilidad 200 mV por divisi\u00f3n; base de tiempos 100 \u00b5s por divisi\u00f3n; "
      "frecuencia ";
  struct Size {
    int columns, rows;
    const char* digits;  // typed as the new frequency
    const char* before;  // the frequency as its readout shows it before and after
    const char* after;
  } sizes[] = {
      {120, 40, "25", "1.0 KHz", "25 Hz"},
      {80, 24, "300", "25 Hz", "300 Hz"},
      {200, 60, "4500", "300 Hz", "4.5 KHz"},
  };
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    ASSERT_TRUE(Resize(size.columns, size.rows));
    const auto shows = [&](const std::string& text) {
      return WaitFor([&] { return Joined(PaneText()).find(text) != std::string::npos; },
                     std::chrono::seconds(10));
    };
    EXPECT_TRUE(shows(settings + size.before + "; tensi\u00f3n 1 Vpp")) << PaneText();
    std::string keys = "F";
    for (const char* digit = size.digits; *digit != '\0'; ++digit)
      keys += std::string(" ") + *digit;
    Type(keys);
    EXPECT_TRUE(shows(std::string("Vpp Frecuencia: ") + size.digits)) << PaneText();
    Type("Enter");
    EXPECT_TRUE(shows(settings + size.after + "; tensi\u00f3n 1 Vpp")) << PaneText();
    EXPECT_EQ(PaneText().find("Frecuencia:"), std::string::npos) << PaneText();
  }
  // At the size it started with, which the terminal's settings after are compared with.
  ASSERT_TRUE(Resize(120, 40));
  Signal("TERM");
  ExpectEnd("143\n");
}

// At 80 x 24 the trace's zero crossing in the middle of the screen shows through the centre axes:
// where the shrunk trace and axes share a pixel, the trace is in front.
TEST_F(TerminalSession, TheTraceCrossesTheCentreAxesAt80x24) {
  ASSERT_TRUE(PictureComesUp()) << Pane();
  ASSERT_TRUE(Resize(80, 24));
  // Drawn at that size: the settings broken into two rows.
  ASSERT_TRUE(WaitFor(
      [&] {
        return PaneText().find("por divisi\u00f3n;\nfrecuencia 1.0 KHz") != std::string::npos &&
               PictureShown();
      },
      std::chrono::seconds(10)))
      << PaneText();
  const ScreenArea area(HalfBlockPixels(PaneCells(Pane())));
  ASSERT_TRUE(area.Found()) << Pane();
  EXPECT_TRUE(area.TraceThroughTheAxes()) << area.Drawn();
  // At the size it started with, which the terminal's settings after are compared with.
  ASSERT_TRUE(Resize(120, 40));
  Signal("TERM");
  ExpectEnd("143\n");
}

// A terminal too small for anything recognisable says so in one line, and the program goes on
// answering keys meanwhile: a frequency typed blind shows once the terminal is larger again.
TEST_F(TerminalSession, ATooSmallTerminalSaysSoAndKeepsAnsweringKeys) {
  ASSERT_TRUE(PictureComesUp()) << Pane();
  ASSERT_TRUE(Resize(30, 8));
  EXPECT_TRUE(WaitFor(
      [&] {
        return Joined(PaneText()) ==
               "El terminal es demasiado peque\u00f1o: hacen falta 40 x 12 caracteres.";
      },
      std::chrono::seconds(10)))
      << PaneText();
  Type("F 5 0 Enter");
  ASSERT_TRUE(Resize(80, 24));
  EXPECT_TRUE(
      WaitFor([&] { return Joined(PaneText()).find("frecuencia 50 Hz;") != std::string::npos; },
              std::chrono::seconds(10)))
      << PaneText();
  // At the size it started with, which the terminal's settings after are compared with.
  ASSERT_TRUE(Resize(120, 40));
  Signal("TERM");
  ExpectEnd("143\n");
}

// The help program on a terminal of its own, of a given size: a tmux pane that runs it and then
// waits, with the terminal's settings before and after it and its exit status.
class HelpOnTheTerminal : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    std::string pattern = testing::TempDir() + "help_terminal_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
    std::ofstream(dir_ + "tmux.conf") << "set -g status off\n";
    std::ofstream(dir_ + "run.sh") << "cd " << Quoted(dir_) << "\n"
                                   << "stty -a > before.txt\n"
                                   << Quoted(OSC_HELP_BINARY) << "\n"
                                   << "status=$?\n"
                                   << "stty -a > after.txt\n"
                                   << "echo $status > status.new && mv status.new status.txt\n"
                                   << "exec sleep 600\n";
  }

  void Start(help::TerminalSize size) {
    Tmux("-f " + Quoted(dir_ + "tmux.conf") + " new-session -d -s main -x " +
         std::to_string(size.columns) + " -y " + std::to_string(size.rows) + " 'sh " + dir_ +
         "run.sh'");
    started_ = true;
  }

  // The folder goes, with its copies of the programs, unless the test failed and it tells why.
  void TearDown() override {
    if (started_) Tmux("kill-server");
    if (!dir_.empty() && !HasFailure()) std::filesystem::remove_all(dir_);
  }

  std::string Tmux(const std::string& arguments) {
    return Output("timeout 20 tmux -u -S " + Quoted(dir_ + "tmux.socket") + " " + arguments +
                  " 2>&1");
  }

  std::string PaneText() { return Tmux("capture-pane -p -t main"); }

  // What a screen of the help looks like on a terminal of this size: its rows as text, trailing
  // blanks dropped.
  static std::string Expected(const std::string& page, help::TerminalSize size) {
    std::string text;
    for (std::size_t at = 0; at < page.size();) {
      if (page[at] == '\x1B') {
        at = page.find_first_of("ABCDEFGHJKmlh", at + 2) + 1;
      } else if (page.compare(at, 2, "\r\n") == 0) {
        text += '\n';
        at += 2;
      } else {
        text += page[at++];
      }
    }
    std::string rows;
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
      rows += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
    for (; count < size.rows; ++count) rows += "\n";
    return rows;
  }

  // The pane shows `expected` (as tmux trims it).
  bool Shows(const std::string& expected) {
    return WaitFor([&] { return Trimmed(PaneText()) == Trimmed(expected); },
                   std::chrono::seconds(10));
  }

  static std::string Trimmed(const std::string& text) {
    std::string out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      out += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  // Esc leaves the help with status 0 and the terminal as it was.
  void ExpectLeftWithEsc() {
    Tmux("send-keys -t main Escape");
    ASSERT_TRUE(
        WaitFor([&] { return !ReadFile(dir_ + "status.txt").empty(); }, std::chrono::seconds(10)))
        << PaneText();
    EXPECT_EQ(ReadFile(dir_ + "status.txt"), "0\n");
    EXPECT_EQ(ReadFile(dir_ + "after.txt"), ReadFile(dir_ + "before.txt"));
    EXPECT_EQ(Tmux("display -p -t main '#{alternate_on} #{cursor_flag}'"), "0 1\n");
  }

  std::string dir_;
  bool started_ = false;
};

// Each page fits the terminal: the heading on the first row, no row wrapped by the terminal, the
// prompt on the last; a terminal too small for a page says so.
class HelpOnATerminalOfSize : public HelpOnTheTerminal,
                              public testing::WithParamInterface<help::TerminalSize> {};

TEST_P(HelpOnATerminalOfSize, EveryScreenFitsItsRowsAndColumns) {
  const help::TerminalSize size = GetParam();
  Start(size);
  const auto pages = help::HelpPages();
  const std::size_t screens = help::Screens(pages, size).size();
  if (screens == 0) {
    ASSERT_TRUE(Shows(Expected(help::TooSmallPage(size), size))) << PaneText();
    EXPECT_EQ(PaneText().rfind("Terminal\n", 0), 0u) << PaneText();
  }
  for (std::size_t screen = 0; screen < screens; ++screen) {
    SCOPED_TRACE("screen " + std::to_string(screen + 1));
    ASSERT_TRUE(Shows(Expected(help::TerminalPage(pages, screen, size), size))) << PaneText();
    // Nothing the terminal had to wrap: joined, the rows are as many.
    EXPECT_EQ(Trimmed(Tmux("capture-pane -p -J -t main")), Trimmed(PaneText()));
    if (screen + 1 < screens) Tmux("send-keys -t main Space");
  }
  ExpectLeftWithEsc();
}

std::string PrintSize(const testing::TestParamInfo<help::TerminalSize>& info) {
  return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
}

INSTANTIATE_TEST_SUITE_P(HelpOnTheTerminal, HelpOnATerminalOfSize,
                         testing::Values(help::TerminalSize{80, 24}, help::TerminalSize{79, 24},
                                         help::TerminalSize{80, 25}, help::TerminalSize{10, 5}),
                         PrintSize);

// A resized terminal is filled anew at its new size, from the start of the page shown.
TEST_F(HelpOnTheTerminal, FollowsAResize) {
  const auto pages = help::HelpPages();
  Start({80, 25});
  ASSERT_TRUE(Shows(Expected(help::TerminalPage(pages, 0), {80, 25}))) << PaneText();
  Tmux("send-keys -t main Space");  // page 2
  ASSERT_TRUE(Shows(Expected(help::TerminalPage(pages, 1), {80, 25}))) << PaneText();
  const help::TerminalSize narrow{50, 14};
  Tmux("resize-window -t main -x 50 -y 14");
  const std::vector<help::Screenful> screens = help::Screens(pages, narrow);
  std::size_t first_of_page_2 = 0;
  while (screens[first_of_page_2].page != 1) ++first_of_page_2;
  EXPECT_TRUE(Shows(Expected(help::TerminalPage(pages, first_of_page_2, narrow), narrow)))
      << PaneText();
  Tmux("resize-window -t main -x 10 -y 5");
  EXPECT_TRUE(Shows(Expected(help::TooSmallPage({10, 5}), {10, 5}))) << PaneText();
  Tmux("resize-window -t main -x 80 -y 25");
  EXPECT_TRUE(Shows(Expected(help::TerminalPage(pages, 1), {80, 25}))) << PaneText();
  ExpectLeftWithEsc();
}

// Without a terminal (standard input and output are not one here) neither --terminal nor the
// default choice can run: a message and status 1.
TEST(TerminalCommandLine, NoTerminalIsAClearFailure) {
  struct Case {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"--terminal", "osciloscopio: la entrada y la salida est\u00e1ndar han de ser un terminal\n"},
      {"", "osciloscopio: no hay pantalla ni terminal: use --headless\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const std::string out = Output("env -u DISPLAY -u WAYLAND_DISPLAY " + Quoted(OSC_BINARY) + " " +
                                   c.arguments + " </dev/null 2>&1; echo status $?");
    EXPECT_EQ(out, std::string(c.message) + "status 1\n");
  }
}

// The picture a terminal that shows images gets: the program on a pseudo-terminal of a given size
// in cells and in pixels, which answers the questions asked at start as a sixel or a kitty
// terminal does, and the size of the first image it is sent.
struct ImageCase {
  const char* name;
  bool kitty;
  int columns, rows, width, height;  // the terminal's cells and pixels
  const char* sixel_limit;           // the answer to the sixel geometry, if any
  int image_width, image_height;     // the image sent
};

std::string PrintImageCase(const testing::TestParamInfo<ImageCase>& info) {
  return info.param.name;
}
void PrintTo(const ImageCase& c, std::ostream* out) { *out << c.name; }

const ImageCase kImageCases[] = {
    // A 1300 x 992 xterm of 6 x 13 cells: twice, as a whole multiple fits.
    {"SixelTwice", false, 216, 76, 1296, 988, nullptr, 1280, 960},
    // The same with xterm's usual limit on sixel images: once.
    {"SixelLimitedToOnce", false, 216, 76, 1296, 988, "\x1b[?2;0;1000;1000S", 640, 480},
    // A 100 x 35 xterm: shrunk to fit above the rows of the settings in words.
    {"SixelShrunk", false, 100, 35, 600, 455, nullptr, 555, 416},
    {"KittyThreeTimes", true, 240, 92, 1920, 1472, nullptr, 1920, 1440},
    {"KittyOnce", true, 80, 31, 640, 496, nullptr, 640, 480},
};

// The program on a pseudo-terminal of a given size in cells and in pixels, which the test reads
// and answers as the terminal.
class OnAPseudoTerminal {
 public:
  OnAPseudoTerminal(int columns, int rows, int width, int height) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_xpixel = static_cast<unsigned short>(width);
    size.ws_ypixel = static_cast<unsigned short>(height);
    if (ioctl(master_, TIOCSWINSZ, &size) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, ptsname(master_), O_RDWR | O_NOCTTY, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = OSC_BINARY;
    // Not within tmux, whatever the test runs in: the kitty query is asked outside it only.
    std::string env = "env", unset = "-u", tmux = "TMUX", term = "TERM=xterm-256color",
                option = "--terminal";
    char* argv[] = {env.data(),     unset.data(),  tmux.data(), term.data(),
                    program.data(), option.data(), nullptr};
    if (posix_spawnp(&pid_, "env", &actions, nullptr, argv, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~OnAPseudoTerminal() {
    if (pid_ > 0) End();
    if (master_ >= 0) close(master_);
  }
  OnAPseudoTerminal(const OnAPseudoTerminal&) = delete;
  OnAPseudoTerminal& operator=(const OnAPseudoTerminal&) = delete;

  bool Started() const { return pid_ > 0; }

  // Reads what the program writes until `done` says it is enough, or 20 seconds; `answer` is
  // sent once the device attributes, the last question at start, have been asked.
  const std::string& ReadUntil(const std::function<bool(const std::string&)>& done,
                               const std::string& answer) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done(shown_) && std::chrono::steady_clock::now() < until) {
      if (!answered_ && shown_.find("\x1b[c") != std::string::npos) {
        answered_ =
            write(master_, answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
      }
      Read();
    }
    return shown_;
  }

  // Ends the program with SIGTERM, reading what it writes meanwhile so that it never waits on a
  // full terminal; its wait status.
  int End() {
    kill(pid_, SIGTERM);
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid_, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until) {
      if (!Read()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (waitpid(pid_, &status, WNOHANG) == 0) kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = 0;
    return status;
  }

 private:
  // Waits a little for output and takes it; false when there was none to take.
  bool Read() {
    pollfd out{master_, POLLIN, 0};
    if (poll(&out, 1, 100) <= 0) return false;
    char bytes[65536];
    const ssize_t n = read(master_, bytes, sizeof bytes);
    if (n <= 0) return false;
    shown_.append(bytes, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = 0;
  std::string shown_;
  bool answered_ = false;
};

class ImageOnATerminal : public testing::TestWithParam<ImageCase> {};

TEST_P(ImageOnATerminal, IsTheLargestWholeMultipleThatFits) {
  const ImageCase& c = GetParam();
  OnAPseudoTerminal terminal(c.columns, c.rows, c.width, c.height);
  ASSERT_TRUE(terminal.Started());
  std::string answer = c.kitty ? "\x1b_Gi=31;OK\x1b\\" : "";
  if (c.sixel_limit != nullptr) answer += c.sixel_limit;
  answer += c.kitty ? "\x1b[?62;22c" : "\x1b[?62;4;22c";
  // The first image's header: the sixel raster attributes up to the first colour register, which
  // end "width;height"; the kitty image's keys, which hold ",s=width,v=height,".
  const std::string start = c.kitty ? "\x1b_Ga=T," : "\x1bP0;1;0q\"1;1;";
  const char* end = c.kitty ? ";" : "#";
  const std::string& shown = terminal.ReadUntil(
      [&](const std::string& out) {
        const std::size_t at = out.find(start);
        return at != std::string::npos && out.find(end, at) != std::string::npos;
      },
      answer);
  const std::size_t at = shown.find(start);
  ASSERT_NE(at, std::string::npos) << "no image was sent";
  const std::string header = shown.substr(at, shown.find(end, at) - at);
  const std::string width = std::to_string(c.image_width), height = std::to_string(c.image_height);
  EXPECT_TRUE(c.kitty ? header.find(",s=" + width + ",v=" + height + ",") != std::string::npos
                      : header.ends_with(width + ";" + height))
      << header;
  const int status = terminal.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 143) << status;
}

INSTANTIATE_TEST_SUITE_P(TerminalSession, ImageOnATerminal, testing::ValuesIn(kImageCases),
                         PrintImageCase);

// A terminal that goes away under the program (its other side closed, as when a connection drops)
// ends it as SIGHUP would, with status 129: nothing waits on a terminal that is gone.
TEST(LostTerminal, EndsTheProgramAsAHangUp) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  // Not the program's controlling terminal, so that only its reads and writes find it gone.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, ptsname(master), O_RDWR | O_NOCTTY, 0);
  posix_spawn_file_actions_adddup2(&actions, 0, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string program = testing_support::ProgramUnderTest(OSC_BINARY);
  std::string env = "env", term = "TERM=xterm-256color", option = "--terminal";
  char* argv[] = {env.data(), term.data(), program.data(), option.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, "env", &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // Once the program has taken the terminal (into the alternate screen), the terminal goes.
  std::string shown;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (shown.find("\x1b[?1049h") == std::string::npos &&
         std::chrono::steady_clock::now() < until) {
    pollfd out{master, POLLIN, 0};
    if (poll(&out, 1, 100) <= 0) continue;
    char bytes[4096];
    const ssize_t n = read(master, bytes, sizeof bytes);
    if (n > 0) shown.append(bytes, static_cast<std::size_t>(n));
  }
  EXPECT_NE(shown.find("\x1b[?1049h"), std::string::npos);
  close(master);

  int status = 0;
  pid_t ended = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_NE(ended, 0) << "the program still runs without its terminal";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 129);
}

}  // namespace
