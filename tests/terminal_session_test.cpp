// The built program on a real terminal: a tmux pane, half-block graphics, keys typed into it,
// and the terminal's settings compared before and after every way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/testing.h"

extern char** environ;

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
    // The help program: it notes its pid and the terminal's settings while it runs and waits for
    // a line.
    ASSERT_EQ(mkdir((dir_ + "bin").c_str(), 0755), 0);
    std::ofstream(dir_ + "bin/AYUDA")
        << "#!/bin/sh\necho $$ > help.pid\nstty -a > during.txt\necho 'ayuda: pulse Enter'\n"
           "read line\n";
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

  // F1, until the help program shows.
  bool HelpComesUp() {
    Type("F1");
    return WaitFor([&] { return PaneText().find("ayuda: pulse Enter") != std::string::npos; },
                   std::chrono::seconds(10));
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
bool ProcessEnded(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const std::size_t paren = text.rfind(')');
  return paren != std::string::npos && paren + 2 < text.size() &&
         (text[paren + 2] == 'Z' || text[paren + 2] == 'X');
}

// SIGTERM and SIGHUP while the help program has the terminal end the program at once: the help
// is hung up on and gone, and the terminal is as the user had it.
class EndSignalDuringTheHelp : public TerminalSession,
                               public testing::WithParamInterface<const char*> {};

TEST_P(EndSignalDuringTheHelp, HangsUpOnTheHelpAndGivesTheTerminalBack) {
  const std::string name = GetParam();
  ASSERT_TRUE(PictureComesUp()) << Pane();
  ASSERT_TRUE(HelpComesUp()) << PaneText();
  std::string help = ReadFile(dir_ + "help.pid");
  while (!help.empty() && help.back() == '\n') help.pop_back();
  ASSERT_FALSE(help.empty());
  Signal(name);
  ExpectEnd(std::to_string(128 + (name == "TERM" ? SIGTERM : SIGHUP)) + "\n");
  EXPECT_TRUE(WaitFor([&] { return ProcessEnded(help); }, std::chrono::seconds(5)))
      << "the help program " << help << " still runs";
}

INSTANTIATE_TEST_SUITE_P(TerminalSession, EndSignalDuringTheHelp, testing::Values("TERM", "HUP"));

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
  std::string program = OSC_BINARY;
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
