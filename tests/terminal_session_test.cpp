// The built program on a real terminal: a tmux pane, half-block graphics, keys typed into it,
// and the terminal's settings compared before and after every way out.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/testing.h"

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

// A tmux server of the test's own, with one pane of 120 x 40 cells that runs the program through
// a script: the terminal's settings before, the program (its pid written down first), its exit
// status, the settings after; then the pane waits to be read.
class TerminalSession : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    std::string pattern = testing::TempDir() + "terminal_session_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
    std::ofstream(dir_ + "tmux.conf") << "set -g status off\n";
    // The help program: it notes the terminal's settings while it runs and waits for a line.
    ASSERT_EQ(mkdir((dir_ + "bin").c_str(), 0755), 0);
    std::ofstream(dir_ + "bin/AYUDA")
        << "stty -a > during.txt\necho 'ayuda: pulse Enter'\nread line\n";
    ASSERT_EQ(chmod((dir_ + "bin/AYUDA").c_str(), 0755), 0);
    std::ofstream(dir_ + "run.sh")
        << "cd " << Quoted(dir_) << "\n"
        << "PATH=" << Quoted(dir_ + "bin") << ":$PATH\n"
        << "trap : INT\n"  // Ctrl+C is for the program, not for the script
        << "stty -a > before.txt\n"
        << "sh -c 'echo $$ > pid.txt; exec env COLORTERM=truecolor \"$0\" --terminal' "
        << Quoted(OSC_BINARY)
        << "\n"
        // The settings after are written down before the status that says they are there.
        << "status=$?\n"
        << "stty -a > after.txt\n"
        << "echo $status > status.new && mv status.new status.txt\n"
        << "exec sleep 600\n";
    Tmux("-f " + Quoted(dir_ + "tmux.conf") + " new-session -d -s main -x 120 -y 40 'sh " + dir_ +
         "run.sh'");
    started_ = true;
  }

  void TearDown() override {
    if (started_) Tmux("kill-server");
  }

  std::string Tmux(const std::string& arguments) {
    return Output("timeout 20 tmux -u -S " + Quoted(dir_ + "tmux.socket") + " " + arguments +
                  " 2>&1");
  }

  std::string Pane(const char* session = "main") {
    return Tmux(std::string("capture-pane -p -e -t ") + session);
  }
  std::string PaneText() { return Tmux("capture-pane -p -t main"); }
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

  std::string dir_;
  bool started_ = false;
};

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
  ExpectEnd("0\n", std::chrono::seconds(90));
  EXPECT_NE(PaneText().find("> Programa Simulador de Osciloscopio"), std::string::npos)
      << PaneText();
}

TEST_F(TerminalSession, TheHelpProgramRunsOnTheTerminalItself) {
  ASSERT_TRUE(PictureComesUp()) << Pane();
  Type("F1");
  // The help has the terminal as the user had it: out of raw mode, on the normal screen.
  ASSERT_TRUE(WaitFor([&] { return PaneText().find("ayuda: pulse Enter") != std::string::npos; },
                      std::chrono::seconds(10)))
      << PaneText();
  EXPECT_EQ(PaneFlags(), "0 1\n");
  EXPECT_EQ(ReadFile(dir_ + "during.txt"), ReadFile(dir_ + "before.txt"));
  // Back in the program: the picture again, keys in raw mode.
  Type("Enter");
  EXPECT_TRUE(
      WaitFor([&] { return PaneFlags() == "1 0\n" && PictureShown(); }, std::chrono::seconds(10)));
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

}  // namespace
