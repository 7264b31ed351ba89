// The window front-end under SDL's dummy video driver, opened through the program's loader and the
// module the build made: keys in and out of its buffer, the help program, the end, the close
// button, signals and PrintScreen, driven with synthetic events.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "display/errors.h"
#include "display/image/picture.h"
#include "frontends/scripted_keys.h"
#include "frontends/window/loader.h"
#include "system/png_file.h"
#include "tests/support/same_picture.h"
#include "tests/support/testing.h"

namespace {

namespace fs = std::filesystem;
using display::FrontendClosed;
using display::Screen;

void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

void PushText(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  Push(event);
}

void PushPress(SDL_Scancode scancode) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
  Push(event);
}

void PushQuit() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  Push(event);
}

// Reads keys until none is waiting.
std::string ReadAll(display::Frontend& window, const Screen& screen) {
  std::string keys;
  for (std::string key; !(key = window.ReadKey(screen)).empty();) keys += key;
  return keys;
}

class WindowFrontendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The process id keeps apart builds whose tests run at the same time.
    folder_ = fs::path(::testing::TempDir()) /
              ("window_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    previous_folder_ = fs::current_path();
    fs::current_path(folder_);
  }
  void TearDown() override {
    fs::current_path(previous_folder_);
    // Kept when the test failed, for a look at the pictures.
    if (!HasFailure()) fs::remove_all(folder_);
  }

  static std::unique_ptr<display::Frontend> Open(frontends::FrontendSettings settings = {}) {
    display::Result<std::unique_ptr<display::Frontend>> window =
        frontends::OpenWindowModule(OSC_WINDOW_MODULE_FILE, settings);
    EXPECT_TRUE(window.ok()) << window.failure().message;
    return window ? std::move(*window) : nullptr;
  }

  // The status the window ends with when `step` runs into a close or a signal; -1 if it doesn't.
  template <typename Step>
  static int ClosedStatus(Step step) {
    try {
      step();
    } catch (const FrontendClosed& closed) {
      return closed.exit_status;
    }
    return -1;
  }

  std::vector<fs::path> Screenshots() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      if (entry.path().extension() == ".png") found.push_back(entry.path());
    }
    // In the order they were saved: within one second the later ones carry a number.
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
      const std::string x = a.filename().string(), y = b.filename().string();
      return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    return found;
  }

  fs::path folder_;
  fs::path previous_folder_;
  Screen screen_;
};

TEST_F(WindowFrontendTest, ScriptFirstThenTypedKeysInOrder) {
  auto window = Open();
  ASSERT_NE(window, nullptr);
  frontends::ScriptedKeys scripted(*window, {"a", std::string{'\0', 'H'}});
  PushText("b");
  PushPress(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(ReadAll(scripted, screen_), std::string("a\0Hb\x1b", 5));
  EXPECT_EQ(scripted.ReadKey(screen_), "");
}

TEST_F(WindowFrontendTest, TheWindowsOwnKeysNeverReachTheProgram) {
  auto window = Open();
  ASSERT_NE(window, nullptr);
  PushPress(SDL_SCANCODE_F11);  // to full screen
  PushPress(SDL_SCANCODE_F11);  // and back
  SDL_Event alt_enter{};
  alt_enter.type = SDL_KEYDOWN;
  alt_enter.key.keysym.scancode = SDL_SCANCODE_RETURN;
  alt_enter.key.keysym.sym = SDLK_RETURN;
  alt_enter.key.keysym.mod = KMOD_LALT | KMOD_NUM;
  Push(alt_enter);
  Push(alt_enter);
  PushPress(SDL_SCANCODE_PRINTSCREEN);
  SDL_Event ctrl_s{};
  ctrl_s.type = SDL_KEYDOWN;
  ctrl_s.key.keysym.scancode = SDL_SCANCODE_S;
  ctrl_s.key.keysym.sym = SDLK_s;
  ctrl_s.key.keysym.mod = KMOD_LCTRL;
  Push(ctrl_s);
  PushText("s");
  PushPress(SDL_SCANCODE_F12);
  EXPECT_EQ(ReadAll(*window, screen_), std::string("\0\x86", 2));
  // Each of the two saves made a picture.
  EXPECT_EQ(Screenshots().size(), 2u);
}

TEST_F(WindowFrontendTest, FullBufferDropsTheNewestKeys) {
  auto window = Open();
  ASSERT_NE(window, nullptr);
  for (const char* c :
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r"}) {
    PushText(c);
  }
  // Nothing reads the keys until the window has taken every event.
  window->WaitForTick(window->Ticks() + 1, screen_);
  EXPECT_EQ(ReadAll(*window, screen_), "abcdefghijklmno");
}

TEST_F(WindowFrontendTest, KeysTypedDuringADelayWaitForTheProgram) {
  auto window = Open();
  ASSERT_NE(window, nullptr);
  PushText("q");
  const std::uint64_t tick = window->Ticks() + 1;
  window->WaitForTick(tick, screen_);
  EXPECT_GE(window->Ticks(), tick);
  EXPECT_EQ(window->ReadKey(screen_), "q");
}

// The characters of a text row, trailing blanks dropped.
std::string Row(const Screen& screen, int row) {
  std::string text;
  for (int column = 1; column <= display::TextScreen::kColumns; ++column)
    text += static_cast<char>(screen.text.at(row, column).character);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST_F(WindowFrontendTest, TheHelpRunsOnTheWindowsTextScreenAndTheWindowsKeysAreTypedOnIt) {
  auto window = Open();
  ASSERT_NE(window, nullptr);
  // The keys come once the command has written its first line (it then leaves a mark in the
  // test's folder, the current one), as a person types at what the help shows: keys typed before
  // would be echoed by the terminal wherever its cursor stood then.
  std::thread typist([] {
    while (!fs::exists("started")) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    PushText("h");
    PushText("\xC3\xB1");  // ñ
    PushPress(SDL_SCANCODE_BACKSPACE);
    PushText("i");
    PushPress(SDL_SCANCODE_RETURN);
  });
  EXPECT_EQ(testing_support::CommandError(
                window->RunCommand("printf '\\033[1;33mayuda\\033[0m\\n'; : > started; "
                                   "IFS= read -r line; echo \"[$line]\"",
                                   screen_)),
            0);
  typist.join();
  EXPECT_EQ(Row(screen_, 1), "ayuda");
  EXPECT_EQ(screen_.text.at(1, 1).attribute, 0x0E);
  EXPECT_EQ(Row(screen_, 3), "[hi]");
  // The help's cursor was its own; the program's stays hidden.
  EXPECT_FALSE(screen_.cursor_visible);
  // The keys were the help's, not the program's.
  EXPECT_EQ(window->ReadKey(screen_), "");
  PushText("y");
  EXPECT_EQ(window->ReadKey(screen_), "y");
}

// A help program that is not there is told of on the text screen, in Spanish, until a key is
// pressed; that key is not the program's, and those typed before it are.
TEST_F(WindowFrontendTest, AMissingHelpProgramIsToldOnTheTextScreenUntilAKey) {
  auto window = Open();
  ASSERT_NE(window, nullptr);
  PushText("a");
  PushText("b");
  EXPECT_EQ(window->ReadKey(screen_), "a");  // "b" waits in the buffer
  PushPress(SDL_SCANCODE_SPACE);
  EXPECT_EQ(testing_support::CommandError(window->RunCommand("orden_que_no_existe_7311", screen_)),
            0);
  EXPECT_NE(Row(screen_, 1).find("orden_que_no_existe_7311"), std::string::npos) << Row(screen_, 1);
  EXPECT_EQ(Row(screen_, 1).rfind("No se encuentra el programa orden_que_no_existe_7311 ni en ", 0),
            0u)
      << Row(screen_, 1);
  std::string screen;
  for (int row = 1; row <= display::TextScreen::kRows; ++row) screen += Row(screen_, row) + "\n";
  EXPECT_NE(screen.find("Pulse una tecla para volver al osciloscopio."), std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("not found"), std::string::npos) << screen;
  EXPECT_EQ(ReadAll(*window, screen_), "b");
}

TEST_F(WindowFrontendTest, CloseButtonEndsAtOnceWithStatusZero) {
  auto window = Open();
  ASSERT_NE(window, nullptr);
  PushQuit();
  EXPECT_EQ(ClosedStatus([&] { window->ReadKey(screen_); }), 0);
}

TEST_F(WindowFrontendTest, SignalsEndWith128PlusTheSignal) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    auto window = Open();
    ASSERT_NE(window, nullptr);
    std::raise(signal);
    EXPECT_EQ(ClosedStatus([&] { window->WaitForTick(window->Ticks() + 100, screen_); }),
              128 + signal);
  }
}

// The other signals whose default would end the process end the window the same way; one that
// the program was started with ignored, or handled, stays so.
TEST_F(WindowFrontendTest, EverySignalWhoseDefaultEndsTheProcessEndsWith128PlusTheSignal) {
  for (int signal : {SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                     SIGPOLL, SIGPWR, SIGRTMIN, SIGRTMAX}) {
    SCOPED_TRACE(signal);
    auto window = Open();
    ASSERT_NE(window, nullptr);
    std::raise(signal);
    EXPECT_EQ(ClosedStatus([&] { window->WaitForTick(window->Ticks() + 100, screen_); }),
              128 + signal);
  }
  static volatile std::sig_atomic_t handled = 0;
  std::signal(SIGUSR1, SIG_IGN);
  std::signal(SIGUSR2, [](int) { handled = 1; });
  {
    auto window = Open();
    ASSERT_NE(window, nullptr);
    std::raise(SIGUSR1);
    std::raise(SIGUSR2);
    EXPECT_EQ(ClosedStatus([&] { window->WaitForTick(window->Ticks() + 2, screen_); }), -1);
  }
  EXPECT_EQ(handled, 1);
  std::signal(SIGUSR1, SIG_DFL);
  std::signal(SIGUSR2, SIG_DFL);
}

TEST_F(WindowFrontendTest, ClosingWhileTheHelpRunsLeavesNoChild) {
  auto window = Open();
  ASSERT_NE(window, nullptr);
  // The help program's own child, started in the background, must end too.
  std::thread closer([this] {
    const fs::path pid_file = folder_ / "child.pid";
    for (int i = 0; i < 500 && !fs::exists(pid_file); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    PushQuit();
  });
  const int status = ClosedStatus([&] {
    static_cast<void>(window->RunCommand(
        "sleep 30 & echo $! > child.pid.part && mv child.pid.part child.pid; wait", screen_));
  });
  closer.join();
  EXPECT_EQ(status, 0);
  std::ifstream pid_file(folder_ / "child.pid");
  pid_t pid = 0;
  ASSERT_TRUE(pid_file >> pid);
  EXPECT_TRUE(testing_support::ProcessEndsSoon(pid)) << "process " << pid << " still runs";
}

// Every end while the help runs ends the help and what it started: a signal, and a crash.
TEST_F(WindowFrontendTest, ASignalWhileTheHelpRunsLeavesNoChild) {
  for (int signal : {SIGTERM, SIGUSR1}) {
    SCOPED_TRACE(signal);
    fs::remove(folder_ / "child.pid");
    auto window = Open();
    ASSERT_NE(window, nullptr);
    std::thread signaller([this, signal] {
      const fs::path pid_file = folder_ / "child.pid";
      for (int i = 0; i < 500 && !fs::exists(pid_file); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      kill(getpid(), signal);
    });
    const int status = ClosedStatus([&] {
      static_cast<void>(window->RunCommand(
          "trap '' HUP; sleep 30 & echo $! > child.pid.part && mv child.pid.part child.pid; wait",
          screen_));
    });
    signaller.join();
    EXPECT_EQ(status, 128 + signal);
    std::ifstream pid_file(folder_ / "child.pid");
    pid_t pid = 0;
    ASSERT_TRUE(pid_file >> pid);
    EXPECT_TRUE(testing_support::ProcessEndsSoon(pid)) << "process " << pid << " still runs";
  }
}

TEST_F(WindowFrontendTest, ACrashWhileTheHelpRunsKillsIt) {
  // Forked where it stands, so that the help writes into this test's folder.
  GTEST_FLAG_SET(death_test_style, "fast");
  const fs::path pid_file = folder_ / "child.pid";
  // SIGTRAP: a crash that a sanitizer leaves to its default, as the others are without one.
  EXPECT_EXIT(
      {
        // The help inherits none of the test's descriptors, so that the test's wait for this
        // process ends with it rather than with the last of what it started.
        for (int fd = 3; fd < 1024; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
        auto window = Open();
        std::thread crasher([&] {
          for (int i = 0; i < 500 && !fs::exists(pid_file); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          kill(getpid(), SIGTRAP);
        });
        static_cast<void>(window->RunCommand(
            "trap '' HUP; sleep 30 & echo $! > child.pid.part && mv child.pid.part child.pid; "
            "wait",
            screen_));
        crasher.join();
      },
      testing::KilledBySignal(SIGTRAP), "");
  std::ifstream pids(pid_file);
  pid_t pid = 0;
  ASSERT_TRUE(pids >> pid);
  EXPECT_TRUE(testing_support::ProcessEndsSoon(pid)) << "process " << pid << " still runs";
}

TEST_F(WindowFrontendTest, EndWaitsForAKeyPressNotAModifier) {
  {
    auto window = Open();
    ASSERT_NE(window, nullptr);
    PushPress(SDL_SCANCODE_LSHIFT);
    PushText("a");
    PushQuit();
    EXPECT_EQ(ClosedStatus([&] { window->End(screen_); }), 0);
  }
  auto window = Open();
  ASSERT_NE(window, nullptr);
  PushPress(SDL_SCANCODE_SPACE);
  EXPECT_EQ(ClosedStatus([&] { window->End(screen_); }), -1);
}

// A graphics screen with something on it, different for each seed.
void Draw(Screen& screen, int seed) {
  screen.mode = display::Mode::kGraphics;
  for (int y = 0; y < display::Surface::kHeight; ++y) {
    for (int x = 0; x < display::Surface::kWidth; ++x) {
      screen.pixels.at(x, y) = static_cast<std::uint8_t>((x / 7 + y / 5 + seed) & 15);
    }
  }
}

// osciloscopio-YYYYMMDD-HHMMSS.png, or with "-N" before ".png" for a later one in the same second.
bool IsScreenshotName(const std::string& name) {
  for (const std::string pattern :
       {"osciloscopio-dddddddd-dddddd.png", "osciloscopio-dddddddd-dddddd-d.png"}) {
    bool match = name.size() == pattern.size();
    for (std::size_t i = 0; match && i < name.size(); ++i) {
      match = pattern[i] == 'd' ? std::isdigit(static_cast<unsigned char>(name[i])) != 0
                                : name[i] == pattern[i];
    }
    if (match) return true;
  }
  return false;
}

void ExpectPicture(const fs::path& file, const Screen& screen) {
  const display::Result<display::IndexedImage> saved = sys::ReadPng(file.string());
  ASSERT_TRUE(saved) << saved.failure().message;
  EXPECT_TRUE(testing_support::SamePicture(display::RenderScreen(screen), *saved));
}

TEST_F(WindowFrontendTest, PrintScreenSavesTheScreenAfterTheKeysBeforeIt) {
  auto window = Open();
  ASSERT_NE(window, nullptr);
  Draw(screen_, 0);
  PushPress(SDL_SCANCODE_PRINTSCREEN);
  EXPECT_EQ(window->ReadKey(screen_), "");
  // Behind a waiting key the picture waits until the program has acted on that key.
  PushText("a");
  PushPress(SDL_SCANCODE_PRINTSCREEN);
  EXPECT_EQ(window->ReadKey(screen_), "a");
  Screen after;
  Draw(after, 5);
  EXPECT_EQ(window->ReadKey(after), "");

  const std::vector<fs::path> files = Screenshots();
  ASSERT_EQ(files.size(), 2u);
  for (const fs::path& file : files)
    EXPECT_TRUE(IsScreenshotName(file.filename().string())) << file;
  ExpectPicture(files[0], screen_);
  ExpectPicture(files[1], after);
}

}  // namespace
