// The whole program in a real window on a virtual X display: keys typed with xdotool reach the
// instrument exactly as a script does headless, and the window shows the headless pixels.
// Skipped where Xvfb or xdotool is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "display/image/palette.h"
#include "display/image/picture.h"
#include "system/png_file.h"
#include "system/pty_host.h"
#include "tests/support/same_picture.h"
#include "tests/support/testing.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::optional<fs::path> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// A child process that is killed if the test leaves it running.
class Child {
 public:
  struct Launch {
    std::string display;  // DISPLAY, when not empty; none at all when "-"
    fs::path folder;      // working folder, when not empty
    fs::path out;         // standard output and error go to these files, when not empty
    fs::path err;
    int keep_fd = -1;  // a descriptor the child keeps (Xvfb's -displayfd)
    bool quiet_leaks = false;
    bool no_leak_check = false;  // for a child that ends without giving back what it holds
    std::vector<std::string> environment;  // NAME=VALUE set, NAME taken away
  };

  Child(const std::vector<std::string>& argv, const Launch& launch) {
    pid_ = fork();
    if (pid_ != 0) return;
    SetEnvironment(launch);
    if (!launch.folder.empty() && chdir(launch.folder.c_str()) != 0) _exit(126);
    SetDescriptors(launch);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  ~Child() {
    if (running()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool running() const { return pid_ > 0 && !status_; }
  pid_t pid() const { return pid_; }

  // The exit status (128 + signal for a signal), once the child has ended within the timeout.
  std::optional<int> Wait(Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    while (running()) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      } else if (Clock::now() >= deadline) {
        break;
      } else {
        std::this_thread::sleep_for(5ms);
      }
    }
    return status_;
  }

 private:
  // In the child: its display and variables as `launch` asks.
  static void SetEnvironment(const Launch& launch) {
    if (launch.display == "-") {
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
    } else if (!launch.display.empty()) {
      setenv("DISPLAY", launch.display.c_str(), 1);
    }
    if (launch.quiet_leaks) {
      // In a sanitizer build: the desktop's own libraries (D-Bus, GL) leave allocations behind
      // that are not the program's; they are reported but do not change the exit status. The
      // window's own code is leak-checked under the dummy driver.
      const char* options = std::getenv("LSAN_OPTIONS");
      const std::string value =
          (options != nullptr && *options != '\0' ? std::string(options) + ":" : "") + "exitcode=0";
      setenv("LSAN_OPTIONS", value.c_str(), 1);
    }
    if (launch.no_leak_check) {
      const char* options = std::getenv("ASAN_OPTIONS");
      const std::string value =
          (options != nullptr && *options != '\0' ? std::string(options) + ":" : "") +
          "detect_leaks=0";
      setenv("ASAN_OPTIONS", value.c_str(), 1);
    }
    for (const std::string& variable : launch.environment) {
      const std::size_t equals = variable.find('=');
      if (equals == std::string::npos) {
        unsetenv(variable.c_str());
      } else {
        setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
      }
    }
  }

  // In the child: the standard input from /dev/null, the output and error to the files `launch`
  // names, and no other descriptor open but the one it keeps.
  static void SetDescriptors(const Launch& launch) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    const auto redirect = [&](const fs::path& path, int target) {
      const int fd = path.empty() ? null : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, target);
    };
    redirect(launch.out, STDOUT_FILENO);
    redirect(launch.err, STDERR_FILENO);
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != launch.keep_fd) close(fd);
    }
  }

  pid_t pid_ = -1;
  std::optional<int> status_;
};

struct Result {
  std::optional<int> status;
  std::string out;
};

// Runs a command to its end, or kills it after the timeout.
Result RunToEnd(const std::vector<std::string>& argv, const fs::path& folder,
                const std::string& display = {}, Clock::duration timeout = 20s) {
  static int serial = 0;
  const fs::path out = folder / ("run" + std::to_string(++serial) + ".out");
  Result result;
  {
    Child::Launch launch;
    launch.display = display;
    launch.folder = folder;
    launch.out = out;
    Child child(argv, launch);
    result.status = child.Wait(timeout);
  }
  result.out = ReadFile(out);
  return result;
}

// The X server's screen as the file that Xvfb -fbdir keeps up to date.
struct XwdPicture {
  int width = 0, height = 0;
  std::vector<display::Rgb> pixels;
};

std::optional<XwdPicture> ReadXwd(const fs::path& path) {
  const std::string data = ReadFile(path);
  if (data.size() < 100) return std::nullopt;
  const auto card = [&](std::size_t index) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(data[index * 4 + i]);
    return v;
  };
  const std::uint32_t header_size = card(0), width = card(4), height = card(5),
                      byte_order = card(7), bits_per_pixel = card(11), bytes_per_line = card(12),
                      red_mask = card(14), green_mask = card(15), blue_mask = card(16),
                      colours = card(19);
  if (bits_per_pixel != 32) return std::nullopt;
  const std::size_t start = header_size + std::size_t{colours} * 12;
  if (data.size() < start + std::size_t{bytes_per_line} * height) return std::nullopt;
  const auto channel = [](std::uint32_t pixel, std::uint32_t mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
      mask >>= 1;
      ++shift;
    }
    return static_cast<std::uint8_t>((pixel >> shift) & mask);
  };
  XwdPicture picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t at = start + std::size_t{y} * bytes_per_line + x * 4;
      std::uint32_t pixel = 0;
      for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<unsigned char>(data[at + (byte_order == 0 ? 3 - i : i)]);
        pixel = (pixel << 8) | byte;
      }
      picture.pixels.push_back(
          {channel(pixel, red_mask), channel(pixel, green_mask), channel(pixel, blue_mask)});
    }
  }
  return picture;
}

// How often the threads of a process have gone to sleep and been woken so far.
long WakeUps(pid_t pid) {
  long count = 0;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) count += std::stol(line.substr(24));
    }
  }
  return count;
}

// A window left alone sleeps: over two seconds it wakes no more than a few times (an event the
// server sends now and then), where it woke twenty times a second to look for keys.
void ExpectIdle(pid_t pid, const std::string& where) {
  std::this_thread::sleep_for(500ms);  // what the last key started has been done
  const long before = WakeUps(pid);
  std::this_thread::sleep_for(2s);
  const long woken = WakeUps(pid) - before;
  std::string key = "wake_ups_in_2s_" + where;
  std::replace(key.begin(), key.end(), ' ', '_');
  ::testing::Test::RecordProperty(key, std::to_string(woken));
  EXPECT_LE(woken, 4) << "wake-ups in 2 s " << where;
}

class WindowXvfbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_program_ = FindProgram("Xvfb");
    xdotool_program_ = FindProgram("xdotool");
    xwininfo_program_ = FindProgram("xwininfo");
    if (!xvfb_program_ || !xdotool_program_) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    // The process id keeps apart builds whose tests run at the same time.
    folder_ = fs::path(::testing::TempDir()) / ("window_xvfb_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "fb");
    StartServer();
  }

  // A display server of the test's own, its screen 1024 x 768 unless `screen` says otherwise.
  void StartServer(const std::string& screen = "1024x768x24") {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    Child::Launch launch;
    launch.err = folder_ / "xvfb.log";
    launch.keep_fd = fds[1];
    xvfb_ = std::make_unique<Child>(
        std::vector<std::string>{xvfb_program_->string(), "-displayfd", std::to_string(fds[1]),
                                 "-screen", "0", screen, "-fbdir", (folder_ / "fb").string(),
                                 "-nolisten", "tcp", "-noreset"},
        launch);
    close(fds[1]);
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start: " << ReadFile(folder_ / "xvfb.log");
    display_ = ":" + number;
  }

  void TearDown() override {
    xvfb_.reset();
    // Kept when the test failed, for a look at the pictures and the logs.
    if (!folder_.empty() && !HasFailure()) fs::remove_all(folder_);
  }

  Result Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), xdotool_program_->string());
    return RunToEnd(args, folder_, display_);
  }

  // Where a window is on the screen and its size, as the server has it; -1 where it cannot tell.
  struct Geometry {
    int x = -1, y = -1, width = -1, height = -1;
  };
  Geometry WindowGeometry(const std::string& id) {
    Geometry g;
    if (xwininfo_program_) {
      // Where a window manager has framed the window, xdotool counts the frame's offset twice.
      std::istringstream info(
          RunToEnd({xwininfo_program_->string(), "-id", id}, folder_, display_).out);
      const auto field = [](const std::string& line, const std::string& name, int& value) {
        const std::size_t at = line.find(name);
        if (at != std::string::npos) value = std::stoi(line.substr(at + name.size()));
      };
      for (std::string line; std::getline(info, line);) {
        field(line, "Absolute upper-left X:", g.x);
        field(line, "Absolute upper-left Y:", g.y);
        field(line, "Width:", g.width);
        field(line, "Height:", g.height);
      }
      return g;
    }
    std::istringstream geometry(Xdotool({"getwindowgeometry", "--shell", id}).out);
    for (std::string line; std::getline(geometry, line);) {
      if (line.rfind("X=", 0) == 0) g.x = std::stoi(line.substr(2));
      if (line.rfind("Y=", 0) == 0) g.y = std::stoi(line.substr(2));
      if (line.rfind("WIDTH=", 0) == 0) g.width = std::stoi(line.substr(6));
      if (line.rfind("HEIGHT=", 0) == 0) g.height = std::stoi(line.substr(7));
    }
    return g;
  }

  // Where the pointer is on the screen.
  std::pair<int, int> PointerAt() {
    int x = -1, y = -1;
    std::istringstream location(Xdotool({"getmouselocation", "--shell"}).out);
    for (std::string line; std::getline(location, line);) {
      if (line.rfind("X=", 0) == 0) x = std::stoi(line.substr(2));
      if (line.rfind("Y=", 0) == 0) y = std::stoi(line.substr(2));
    }
    return {x, y};
  }

  // The size of a window, as the server has it.
  std::pair<int, int> WindowSize(const std::string& id) {
    const Geometry g = WindowGeometry(id);
    return {g.width, g.height};
  }

  // What a window shows of the picture, read from the server's screen: the picture's size, each
  // of its pixels the palette index of the block of `scale` x `scale` pixels of the window it is
  // shown as, or 255 where that block is not all one colour of the palette. Empty while the
  // window is not the picture's size times `scale`, or not all on the screen.
  std::optional<display::IndexedImage> ShownPicture(const std::string& id, int scale) {
    const Geometry g = WindowGeometry(id);
    const int width = display::Surface::kWidth, height = display::Surface::kHeight;
    if (g.width != width * scale || g.height != height * scale) return std::nullopt;
    const std::optional<XwdPicture> screen = ReadXwd(folder_ / "fb" / "Xvfb_screen0");
    if (!screen || g.x < 0 || g.y < 0 || g.x + g.width > screen->width ||
        g.y + g.height > screen->height) {
      return std::nullopt;
    }
    display::IndexedImage shown{width, height, std::vector<std::uint8_t>(width * height, 0)};
    for (int j = 0; j < height; ++j) {
      for (int i = 0; i < width; ++i) {
        const auto at = [&](int dx, int dy) {
          return screen->pixels[static_cast<std::size_t>(g.y + j * scale + dy) * screen->width +
                                g.x + i * scale + dx];
        };
        const display::Rgb c = at(0, 0);
        const std::uint8_t index = display::NearestPaletteColour(c);
        bool whole = display::kPalette[index] == c;
        for (int dy = 0; whole && dy < scale; ++dy) {
          for (int dx = 0; whole && dx < scale; ++dx) whole = at(dx, dy) == c;
        }
        shown.pixels[static_cast<std::size_t>(j) * width + i] = whole ? index : 255;
      }
    }
    return shown;
  }

  // Whether the window comes to show `expected` at `scale` within the timeout, placed at `x`, `y`
  // when they are not negative; if not, how it differs.
  ::testing::AssertionResult ShowsAt(const std::string& id, int scale,
                                     const display::IndexedImage& expected, int x = -1,
                                     int y = -1) {
    std::optional<display::IndexedImage> last;
    for (const auto deadline = Clock::now() + 20s; Clock::now() < deadline;
         std::this_thread::sleep_for(50ms)) {
      const Geometry g = WindowGeometry(id);
      if ((x >= 0 && g.x != x) || (y >= 0 && g.y != y)) continue;
      last = ShownPicture(id, scale);
      if (!last) continue;
      // The server draws the pointer into its screen, over the picture where it stands: a
      // cursor's size around it, whatever its hot spot, is not the window's.
      constexpr int kCursor = 32;
      const auto [pointer_x, pointer_y] = PointerAt();
      for (int j = 0; j < last->height; ++j) {
        for (int i = 0; i < last->width; ++i) {
          const int left = g.x + i * scale, top = g.y + j * scale;
          if (left + scale > pointer_x - kCursor && left <= pointer_x + kCursor &&
              top + scale > pointer_y - kCursor && top <= pointer_y + kCursor) {
            last->pixels[static_cast<std::size_t>(j) * last->width + i] = expected.at(i, j);
          }
        }
      }
      if (testing_support::ComparePictures(expected, *last).count == 0) {
        return ::testing::AssertionSuccess();
      }
    }
    const Geometry g = WindowGeometry(id);
    if (!last) {
      return ::testing::AssertionFailure()
             << "the window is " << g.width << " x " << g.height << " at " << g.x << ", " << g.y
             << ", not " << scale << " times the picture";
    }
    return testing_support::SamePicture(expected, *last);
  }

  // A window's title.
  std::string WindowName(const std::string& id) {
    std::string name = Xdotool({"getwindowname", id}).out;
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
  }

  // Whether a window's title comes to satisfy `wanted` within the timeout; the last title seen.
  template <typename Wanted>
  std::pair<bool, std::string> TitleComes(const std::string& id, Wanted wanted,
                                          Clock::duration timeout = 20s) {
    std::string name;
    for (const auto deadline = Clock::now() + timeout; Clock::now() < deadline;
         std::this_thread::sleep_for(20ms)) {
      name = WindowName(id);
      if (wanted(name)) return {true, name};
    }
    return {false, name};
  }

  // The headless run of a script: its screen as a picture and its standard output.
  Result Headless(const std::string& script, const fs::path& picture) {
    return RunToEnd({OSC_BINARY, "--headless", "--keys", script, "--screenshot", picture.string()},
                    folder_);
  }

  // The window's id once it is shown, or empty.
  std::string FindWindow() {
    std::string id;
    for (const auto deadline = Clock::now() + 20s; id.empty() && Clock::now() < deadline;) {
      const Result found =
          Xdotool({"search", "--onlyvisible", "--name", "^Simulador de osciloscopio$"});
      std::istringstream(found.out) >> id;
      if (id.empty()) std::this_thread::sleep_for(20ms);
    }
    return id;
  }

  std::vector<fs::path> Screenshots() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("osciloscopio-", 0) == 0) found.push_back(entry.path());
    }
    return found;
  }

  // Presses PrintScreen and returns the picture it saved.
  std::optional<display::IndexedImage> PrintScreen() {
    const std::size_t before = Screenshots().size();
    EXPECT_EQ(Xdotool({"key", "Print"}).status, 0);
    for (const auto deadline = Clock::now() + 10s; Clock::now() < deadline;
         std::this_thread::sleep_for(20ms)) {
      const std::vector<fs::path> files = Screenshots();
      if (files.size() == before) continue;
      const fs::path newest =
          *std::max_element(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
            return fs::last_write_time(a) < fs::last_write_time(b);
          });
      std::this_thread::sleep_for(50ms);  // written whole
      const display::Result<display::IndexedImage> image = sys::ReadPng(newest.string());
      if (image) return *image;
    }
    ADD_FAILURE() << "PrintScreen saved no picture";
    return std::nullopt;
  }

  // Whether the window comes to show `expected` (read from `expected_file`, if from a file)
  // within the timeout, looked at every `every`; if not, how the last picture differs.
  ::testing::AssertionResult Shows(const display::IndexedImage& expected,
                                   const std::string& expected_file, Clock::duration timeout,
                                   Clock::duration every = 100ms) {
    std::optional<display::IndexedImage> last;
    for (const auto deadline = Clock::now() + timeout; Clock::now() < deadline;) {
      std::this_thread::sleep_for(every);
      std::optional<display::IndexedImage> now = PrintScreen();
      if (!now) continue;
      if (testing_support::ComparePictures(expected, *now).count == 0) {
        return ::testing::AssertionSuccess();
      }
      last = std::move(now);
    }
    if (!last) return ::testing::AssertionFailure() << "PrintScreen saved no picture";
    return testing_support::SamePicture(expected, *last, expected_file);
  }

  std::optional<fs::path> xvfb_program_, xdotool_program_, xwininfo_program_;
  fs::path folder_;
  std::unique_ptr<Child> xvfb_;
  std::string display_;
};

TEST_F(WindowXvfbTest, TypedKeysShowTheHeadlessPixelsAndTheEndStaysUntilAKey) {
  // The same keys as a script and as presses of real keys.
  const std::string script = "<Right><Right><Up>f500<Enter>t5<Enter><Left>";
  const std::vector<std::string> presses = {"Right", "Right",  "Up", "f", "5",      "0",
                                            "0",     "Return", "t",  "5", "Return", "Left"};
  const Result headless = Headless(script, folder_ / "expected.png");
  ASSERT_EQ(headless.status, 0);
  const std::string expected_file = (folder_ / "expected.png").string();
  const display::Result<display::IndexedImage> read = sys::ReadPng(expected_file);
  ASSERT_TRUE(read) << read.failure().message;
  const display::IndexedImage& expected = *read;

  Child::Launch launch;
  launch.display = display_;
  launch.folder = folder_;
  launch.out = folder_ / "window.out";
  launch.err = folder_ / "window.err";
  launch.quiet_leaks = true;
  Child window({OSC_BINARY, "--window", "--scale", "1"}, launch);
  const std::string id = FindWindow();
  ASSERT_FALSE(id.empty()) << "no window: " << ReadFile(folder_ / "window.err");
  ASSERT_EQ(Xdotool({"windowfocus", "--sync", id}).status, 0);
  std::vector<std::string> typing = {"key", "--delay", "30"};
  typing.insert(typing.end(), presses.begin(), presses.end());
  ASSERT_EQ(Xdotool(typing).status, 0);

  const std::optional<display::IndexedImage> saved = PrintScreen();
  ASSERT_TRUE(saved);
  EXPECT_TRUE(testing_support::SamePicture(expected, *saved, expected_file));

  // And what the window shows at scale 1 is that picture, pixel for pixel.
  const std::optional<display::IndexedImage> shown = ShownPicture(id, 1);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(testing_support::SamePicture(expected, *shown, expected_file));

  // Esc: the closing notice, typed out as it is headless.
  const Result ending = Headless("<Esc>", folder_ / "notice.png");
  ASSERT_EQ(ending.status, 0);
  ASSERT_NE(ending.out.find("> Programa Simulador de Osciloscopio"), std::string::npos)
      << ending.out;
  const std::string notice_file = (folder_ / "notice.png").string();
  const display::Result<display::IndexedImage> notice = sys::ReadPng(notice_file);
  ASSERT_TRUE(notice) << notice.failure().message;
  ASSERT_EQ(Xdotool({"key", "Escape"}).status, 0);
  // The notice is typed out letter by letter; it is complete when the window's picture is the
  // headless one.
  ASSERT_TRUE(Shows(*notice, notice_file, 60s, 1s)) << "the closing notice did not appear";
  // The program has ended, but its screen stays until a key is pressed, and the title says so.
  EXPECT_FALSE(window.Wait(300ms));
  const auto [told, title] = TitleComes(id, [](const std::string& name) {
    return name == "Simulador de osciloscopio - pulse una tecla para cerrar";
  });
  EXPECT_TRUE(told) << title;
  // Meanwhile it sleeps.
  ExpectIdle(window.pid(), "after the end");
  ASSERT_EQ(Xdotool({"key", "space"}).status, 0);
  EXPECT_EQ(window.Wait(10s), 0);
  EXPECT_EQ(ReadFile(folder_ / "window.out"), ending.out);
}

// Clicks on the panel's red key boxes do what their keys do; beside a box a click does nothing.
TEST_F(WindowXvfbTest, AClickOnAKeyBoxDoesWhatItsKeyDoes) {
  const Result headless = Headless("<Left><Up>F25<Enter>", folder_ / "clicked.png");
  ASSERT_EQ(headless.status, 0);
  const std::string expected_file = (folder_ / "clicked.png").string();
  const display::Result<display::IndexedImage> expected = sys::ReadPng(expected_file);
  ASSERT_TRUE(expected) << expected.failure().message;

  Child::Launch launch;
  launch.display = display_;
  launch.folder = folder_;
  launch.err = folder_ / "window.err";
  launch.quiet_leaks = true;
  Child window({OSC_BINARY, "--window", "--scale", "1"}, launch);
  const std::string id = FindWindow();
  ASSERT_FALSE(id.empty()) << "no window: " << ReadFile(folder_ / "window.err");
  ASSERT_EQ(Xdotool({"windowfocus", "--sync", id}).status, 0);
  // At scale 1 a pixel of the window is a pixel of the picture: the boxes of Left (309, 445),
  // Up (21, 445) and F (540, 141), a click two pixels right of Left's and one in the screen area.
  const auto click = [&](int x, int y) {
    EXPECT_EQ(
        Xdotool({"mousemove", "--window", id, std::to_string(x), std::to_string(y), "click", "1"})
            .status,
        0);
  };
  click(341, 455);
  click(320, 240);
  click(324, 455);
  click(36, 455);
  click(547, 151);
  ASSERT_EQ(Xdotool({"key", "--delay", "30", "2", "5", "Return"}).status, 0);
  EXPECT_TRUE(Shows(*expected, expected_file, 20s));
  kill(window.pid(), SIGTERM);
  EXPECT_EQ(window.Wait(10s), 128 + SIGTERM);
}

// The help program's pages as the window is to show them: the program run on a terminal of the
// test's own, after these keys.
display::IndexedImage HelpPicture(const std::vector<std::string>& keys) {
  sys::PtyHost help;
  display::Screen screen;
  EXPECT_TRUE(help.Start(OSC_HELP_BINARY).ok());
  const auto page_shown = [&](std::size_t page) {
    const std::string prompt = " P\xA0gina " + std::to_string(page) + " de ";
    for (const auto deadline = Clock::now() + 10s; Clock::now() < deadline;) {
      help.Pump(10);
      help.CopyTo(screen);
      if (std::equal(prompt.begin(), prompt.end(), &screen.text.at(25, 1),
                     [](char c, const display::TextCell& cell) {
                       return static_cast<std::uint8_t>(c) == cell.character;
                     })) {
        return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(page_shown(1));
  for (std::size_t k = 0; k < keys.size(); ++k) {
    help.SendKey(keys[k]);
    EXPECT_TRUE(page_shown(k + 2));
  }
  return display::RenderScreen(screen);
}

TEST_F(WindowXvfbTest, F1ShowsTheHelpInsideTheWindowAndEscRedrawsTheInstrument) {
  ASSERT_EQ(Headless("", folder_ / "first.png").status, 0);
  const std::string first_file = (folder_ / "first.png").string();
  const display::Result<display::IndexedImage> first = sys::ReadPng(first_file);
  ASSERT_TRUE(first) << first.failure().message;
  const display::IndexedImage page_1 = HelpPicture({});
  const display::IndexedImage page_2 = HelpPicture({std::string{'\0', 'M'}});

  // F1 finds the help program beside the simulator, as scripts/run has it.
  const char* path = std::getenv("PATH");
  const std::string saved_path = path != nullptr ? path : "";
  setenv("PATH", (fs::path(OSC_HELP_BINARY).parent_path().string() + ":" + saved_path).c_str(), 1);
  Child::Launch launch;
  launch.display = display_;
  launch.folder = folder_;
  launch.err = folder_ / "window.err";
  launch.quiet_leaks = true;
  Child window({OSC_BINARY, "--window", "--scale", "1"}, launch);
  setenv("PATH", saved_path.c_str(), 1);
  const std::string id = FindWindow();
  ASSERT_FALSE(id.empty()) << "no window: " << ReadFile(folder_ / "window.err");
  ASSERT_EQ(Xdotool({"windowfocus", "--sync", id}).status, 0);

  ASSERT_EQ(Xdotool({"key", "F1"}).status, 0);
  EXPECT_TRUE(Shows(page_1, "", 20s)) << "the help's first page did not appear";
  ASSERT_EQ(Xdotool({"key", "Right"}).status, 0);
  EXPECT_TRUE(Shows(page_2, "", 20s)) << "the help's second page did not appear";
  ASSERT_EQ(Xdotool({"key", "Escape"}).status, 0);
  EXPECT_TRUE(Shows(*first, first_file, 20s)) << "the instrument was not redrawn";
  kill(window.pid(), SIGTERM);
  EXPECT_EQ(window.Wait(10s), 128 + SIGTERM);
}

TEST_F(WindowXvfbTest, WithoutAFrontEndOptionTheWindowOpensWhereADisplayAnswers) {
  Child::Launch launch;
  launch.display = display_;
  launch.folder = folder_;
  launch.err = folder_ / "default.err";
  launch.quiet_leaks = true;
  Child window({OSC_BINARY}, launch);
  ASSERT_FALSE(FindWindow().empty()) << ReadFile(folder_ / "default.err");
  kill(window.pid(), SIGTERM);
  EXPECT_EQ(window.Wait(10s), 128 + SIGTERM);

  // Nowhere to show it: a clear message, and nothing is left waiting.
  launch.display = "-";
  launch.err = folder_ / "nowhere.err";
  for (const std::vector<std::string>& argv :
       {std::vector<std::string>{OSC_BINARY}, std::vector<std::string>{OSC_BINARY, "--window"}}) {
    Child child(argv, launch);
    EXPECT_EQ(child.Wait(10s), 1) << argv.size();
    EXPECT_NE(ReadFile(launch.err).find("osciloscopio: no "), std::string::npos)
        << ReadFile(launch.err);
  }

  // A display named where no server answers, and none of the desktop's runtime folder: the
  // program's own line alone, none of the display libraries' complaints before it.
  int unused = 4711;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(unused))) ++unused;
  launch.display = ":" + std::to_string(unused);
  launch.environment = {"XDG_RUNTIME_DIR", "WAYLAND_DISPLAY"};
  launch.no_leak_check = true;  // the desktop's libraries' own, in a sanitizer build
  const struct {
    std::vector<std::string> argv;
    const char* message;
  } unanswered[] = {
      {{OSC_BINARY}, "osciloscopio: no hay pantalla ni terminal: use --headless\n"},
      {{OSC_BINARY, "--window"},
       "osciloscopio: no hay pantalla disponible para la ventana: use --headless\n"},
  };
  for (const auto& c : unanswered) {
    Child child(c.argv, launch);
    EXPECT_EQ(child.Wait(10s), 1) << c.argv.size();
    EXPECT_EQ(ReadFile(launch.err), c.message);
  }
}

// A process's memory as the system counts it: resident now and at its highest, in kB.
struct Memory {
  long resident_kb = -1;
  long peak_kb = -1;
};

Memory MemoryOf(pid_t pid) {
  Memory memory;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) memory.resident_kb = std::stol(line.substr(6));
    if (line.rfind("VmHWM:", 0) == 0) memory.peak_kb = std::stol(line.substr(6));
  }
  return memory;
}

// A window made as large as X allows goes back to the size of the screen, and its memory stays
// within a bound whatever size it is asked to be.
TEST_F(WindowXvfbTest, AWindowResizedToTheLargestSizeXAllowsKeepsItsMemoryBounded) {
  if (testing_support::kSanitized) GTEST_SKIP() << "a sanitizer's own memory would be counted";
  Child::Launch launch;
  launch.display = display_;
  launch.folder = folder_;
  launch.err = folder_ / "window.err";
  Child window({OSC_BINARY, "--window"}, launch);
  const std::string id = FindWindow();
  ASSERT_FALSE(id.empty()) << "no window: " << ReadFile(folder_ / "window.err");
  const Memory opened = MemoryOf(window.pid());
  ASSERT_EQ(Xdotool({"windowsize", id, "32767", "32767"}).status, 0);
  std::pair<int, int> size;
  for (const auto deadline = Clock::now() + 10s; Clock::now() < deadline;
       std::this_thread::sleep_for(50ms)) {
    size = WindowSize(id);
    if (size.first > 0 && size.first <= 1024 && size.second <= 768) break;
  }
  EXPECT_TRUE(size.first > 0 && size.first <= 1024 && size.second <= 768)
      << size.first << " x " << size.second;
  std::this_thread::sleep_for(500ms);  // drawn at that size
  const Memory resized = MemoryOf(window.pid());
  RecordProperty("opened_rss_kb", std::to_string(opened.resident_kb));
  RecordProperty("resized_peak_kb", std::to_string(resized.peak_kb));
  EXPECT_GT(resized.peak_kb, 0);
  EXPECT_LT(resized.peak_kb, 64 * 1024) << "kB at most, after the resize";
  kill(window.pid(), SIGTERM);
  EXPECT_EQ(window.Wait(10s), 128 + SIGTERM);
}

// --scale larger than the screen opens the largest window that fits, and says so.
TEST_F(WindowXvfbTest, AScaleLargerThanTheScreenIsTheLargestThatFits) {
  Child::Launch launch;
  launch.display = display_;
  launch.folder = folder_;
  launch.err = folder_ / "window.err";
  launch.quiet_leaks = true;
  launch.no_leak_check = true;  // the standard error is compared whole
  Child window({OSC_BINARY, "--window", "--scale", "16"}, launch);
  const std::string id = FindWindow();
  ASSERT_FALSE(id.empty()) << "no window: " << ReadFile(folder_ / "window.err");
  EXPECT_EQ(WindowSize(id), std::make_pair(640, 480));
  kill(window.pid(), SIGTERM);
  EXPECT_EQ(window.Wait(10s), 128 + SIGTERM);
  EXPECT_EQ(ReadFile(folder_ / "window.err"),
            "osciloscopio: --scale 16 no cabe en la pantalla (1024 x 768): se usa --scale 1\n");
}

// The pids of a process's children.
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  for (pid_t child = 0; list >> child;) children.push_back(child);
  return children;
}

// The program whose endings the tests below check (testing_support::ProgramUnderTest): the test
// build's, the release build's or the unpacked package's, which link the C++ runtime into the
// program and into the module each.
std::string Program() { return testing_support::ProgramUnderTest(OSC_BINARY); }

// The environment of a window whose F1 finds the help program beside the program under test.
std::string PathWithItsHelp() {
  return "PATH=" + fs::path(Program()).parent_path().string() + ":/usr/bin:/bin";
}

// Each end signal ends the window at once, in the instrument or with the help open, with
// 128 + its number and nothing on the standard error: nothing of the module's unwinds through
// the program.
TEST_F(WindowXvfbTest, EachEndSignalEndsTheWindowWith128PlusItsNumber) {
  for (const char* key : {"", "F1"}) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1}) {
      SCOPED_TRACE(std::string(sigabbrev_np(signal)) + (*key != '\0' ? " after F1" : ""));
      Child::Launch launch;
      launch.display = display_;
      launch.folder = folder_;
      launch.err = folder_ / "window.err";
      launch.no_leak_check = true;  // the standard error is compared whole
      launch.environment = {PathWithItsHelp()};
      Child window({Program(), "--window", "--scale", "1"}, launch);
      const std::string id = FindWindow();
      ASSERT_FALSE(id.empty()) << "no window: " << ReadFile(folder_ / "window.err");
      if (*key != '\0') {
        ASSERT_EQ(Xdotool({"windowfocus", "--sync", id}).status, 0);
        ASSERT_EQ(Xdotool({"key", key}).status, 0);
        std::this_thread::sleep_for(500ms);
      }
      kill(window.pid(), signal);
      EXPECT_EQ(window.Wait(10s), 128 + signal);
      EXPECT_EQ(ReadFile(folder_ / "window.err"), "");
    }
  }
}

// The X server going away while the window runs, with the help open or not: the program's own
// line, status 1, and the help gone with it.
TEST_F(WindowXvfbTest, LosingTheXServerEndsWithTheProgramsOwnLineAndStatusOne) {
  for (const bool help : {false, true}) {
    SCOPED_TRACE(help ? "with the help open" : "with the instrument");
    if (!xvfb_) StartServer();
    Child::Launch launch;
    launch.display = display_;
    launch.folder = folder_;
    launch.err = folder_ / "window.err";
    launch.no_leak_check = true;
    Child window({Program(), "--window", "--scale", "1"}, launch);
    const std::string id = FindWindow();
    ASSERT_FALSE(id.empty()) << "no window: " << ReadFile(folder_ / "window.err");
    std::vector<pid_t> helps;
    if (help) {
      ASSERT_EQ(Xdotool({"windowfocus", "--sync", id}).status, 0);
      ASSERT_EQ(Xdotool({"key", "F1"}).status, 0);
      // The interpreter and the help program it started.
      for (const auto deadline = Clock::now() + 10s; helps.size() < 2 && Clock::now() < deadline;
           std::this_thread::sleep_for(20ms)) {
        helps = ChildrenOf(window.pid());
        if (helps.size() == 1) {
          const std::vector<pid_t> grandchildren = ChildrenOf(helps[0]);
          helps.insert(helps.end(), grandchildren.begin(), grandchildren.end());
          if (helps.size() == 1) helps.clear();
        }
      }
      ASSERT_EQ(helps.size(), 2u);
    }
    xvfb_.reset();
    EXPECT_EQ(window.Wait(10s), 1);
    EXPECT_EQ(ReadFile(folder_ / "window.err"),
              "osciloscopio: se ha perdido la conexi\u00f3n con la pantalla\n");
    for (const pid_t pid : helps) {
      EXPECT_TRUE(testing_support::ProcessEndsSoon(pid)) << "process " << pid << " still runs";
    }
  }
}

// F1 runs the help program installed beside the simulator, with only the system's own folders in
// PATH.
TEST_F(WindowXvfbTest, F1FindsTheHelpBesideTheProgramWithTheSystemsPath) {
  const display::IndexedImage page_1 = HelpPicture({});
  Child::Launch launch;
  launch.display = display_;
  launch.folder = folder_;
  launch.err = folder_ / "window.err";
  launch.quiet_leaks = true;
  launch.environment = {"PATH=/usr/bin:/bin"};
  Child window({OSC_BINARY, "--window", "--scale", "1"}, launch);
  const std::string id = FindWindow();
  ASSERT_FALSE(id.empty()) << "no window: " << ReadFile(folder_ / "window.err");
  ASSERT_EQ(Xdotool({"windowfocus", "--sync", id}).status, 0);
  ASSERT_EQ(Xdotool({"key", "F1"}).status, 0);
  EXPECT_TRUE(Shows(page_1, "", 20s)) << "the help's first page did not appear";
  kill(window.pid(), SIGTERM);
  EXPECT_EQ(window.Wait(10s), 128 + SIGTERM);
  EXPECT_EQ(ReadFile(folder_ / "window.err").find("not found"), std::string::npos)
      << ReadFile(folder_ / "window.err");
}

// The environment of a window whose F1 finds the help program beside the simulator.
std::string PathWithTheHelp() {
  return "PATH=" + fs::path(OSC_HELP_BINARY).parent_path().string() + ":/usr/bin:/bin";
}

// A window waiting for a key sleeps whatever it waited for before: in the instrument's main
// loop, in a number entry, in the help, and once a notice in its title has gone. (After the end:
// in the test of the closing notice.)
TEST_F(WindowXvfbTest, AWindowWaitingForAKeySleeps) {
  const display::IndexedImage page_1 = HelpPicture({});
  Child::Launch launch;
  launch.display = display_;
  launch.folder = folder_;
  launch.err = folder_ / "window.err";
  launch.quiet_leaks = true;
  launch.environment = {PathWithTheHelp()};
  Child window({OSC_BINARY, "--window", "--scale", "1"}, launch);
  const std::string id = FindWindow();
  ASSERT_FALSE(id.empty()) << "no window: " << ReadFile(folder_ / "window.err");
  ASSERT_EQ(Xdotool({"windowfocus", "--sync", id}).status, 0);
  ExpectIdle(window.pid(), "in the main loop");
  ASSERT_EQ(Xdotool({"key", "--delay", "30", "f", "2"}).status, 0);
  ExpectIdle(window.pid(), "in a number entry");
  ASSERT_EQ(Xdotool({"key", "--delay", "30", "5", "Return", "F1"}).status, 0);
  ExpectIdle(window.pid(), "in the help");
  EXPECT_TRUE(Shows(page_1, "", 20s)) << "the help's first page did not appear";
  // Shows saved pictures: their notice goes from the title, and the wait sleeps on.
  const auto [plain, title] =
      TitleComes(id, [](const std::string& name) { return name == "Simulador de osciloscopio"; });
  EXPECT_TRUE(plain) << title;
  ExpectIdle(window.pid(), "after a notice");
  kill(window.pid(), SIGTERM);
  EXPECT_EQ(window.Wait(10s), 128 + SIGTERM);
}

// Each picture saved, with PrintScreen or with Ctrl+S (which no desktop takes for itself), is
// told in the window's title for a few seconds, and so is a picture that cannot be saved, with
// the reason.
TEST_F(WindowXvfbTest, EachSaveIsToldInTheTitle) {
  for (const bool writable : {true, false}) {
    SCOPED_TRACE(writable ? "a folder that takes the picture" : "one that does not");
    Child::Launch launch;
    launch.display = display_;
    // Not even the superuser can make a file there.
    launch.folder = writable ? folder_ : fs::path("/proc");
    launch.err = folder_ / "window.err";
    launch.no_leak_check = true;  // the standard error is read
    Child window({OSC_BINARY, "--window", "--scale", "1"}, launch);
    const std::string id = FindWindow();
    ASSERT_FALSE(id.empty()) << "no window: " << ReadFile(folder_ / "window.err");
    ASSERT_EQ(Xdotool({"windowfocus", "--sync", id}).status, 0);
    for (const char* key : {"ctrl+s", "Print"}) {
      SCOPED_TRACE(key);
      const std::size_t before = Screenshots().size();
      ASSERT_EQ(Xdotool({"key", key}).status, 0);
      const std::string prefix =
          writable ? "Simulador de osciloscopio - pantalla guardada en "
                   : "Simulador de osciloscopio - no se pudo guardar la pantalla: ";
      const auto [told, title] = TitleComes(id, [&](const std::string& name) {
        return name.rfind(prefix, 0) == 0 && name.size() > prefix.size();
      });
      ASSERT_TRUE(told) << title;
      if (writable) {
        // The file the title names, and no other.
        EXPECT_EQ(Screenshots().size(), before + 1);
        EXPECT_TRUE(fs::exists(folder_ / title.substr(prefix.size()))) << title;
      }
      // And the standard error says the same.
      EXPECT_NE(ReadFile(folder_ / "window.err").find(title.substr(title.find(" - ") + 3)),
                std::string::npos)
          << ReadFile(folder_ / "window.err");
      const auto [back, last] = TitleComes(
          id, [](const std::string& name) { return name == "Simulador de osciloscopio"; });
      EXPECT_TRUE(back) << last;
    }
    kill(window.pid(), SIGTERM);
    EXPECT_EQ(window.Wait(10s), 128 + SIGTERM);
  }
}

// F11 and Alt+Enter make the window full screen and back, on a bare X server (a kiosk's: nothing
// answers a window's request for full screen) and under a window manager, also when it starts
// full screen: each time it shows the headless picture, at the display's size and at its own.
TEST_F(WindowXvfbTest, FullScreenAndBackShowTheHeadlessPictureWithAndWithoutAWindowManager) {
  // Twice the picture: the full screen is sharp, one block of 2 x 2 for each pixel.
  xvfb_.reset();
  StartServer("1280x960x24");
  const Result headless = Headless("<Right><Up>", folder_ / "expected.png");
  ASSERT_EQ(headless.status, 0);
  const display::Result<display::IndexedImage> expected =
      sys::ReadPng((folder_ / "expected.png").string());
  ASSERT_TRUE(expected) << expected.failure().message;
  const std::optional<fs::path> openbox = FindProgram("openbox");
  for (const bool manager : {false, true}) {
    SCOPED_TRACE(manager ? "with a window manager" : "on a bare X server");
    std::unique_ptr<Child> window_manager;
    if (manager) {
      if (!openbox || !xwininfo_program_) {
        GTEST_SKIP() << "openbox or xwininfo is not installed: tried on a bare X server only";
      }
      // It runs its start-up command once it manages the screen (from a folder of its own).
      Child::Launch launch;
      launch.display = display_;
      launch.folder = folder_;
      launch.err = folder_ / "openbox.err";
      launch.no_leak_check = true;
      window_manager = std::make_unique<Child>(
          std::vector<std::string>{openbox->string(), "--startup",
                                   "touch '" + (folder_ / "managing").string() + "'"},
          launch);
      for (const auto deadline = Clock::now() + 20s;
           !fs::exists(folder_ / "managing") && Clock::now() < deadline;) {
        std::this_thread::sleep_for(20ms);
      }
      ASSERT_TRUE(fs::exists(folder_ / "managing")) << ReadFile(folder_ / "openbox.err");
    }
    for (const bool starts_full : {false, true}) {
      SCOPED_TRACE(starts_full ? "started with --fullscreen" : "started in a window");
      Child::Launch launch;
      launch.display = display_;
      launch.folder = folder_;
      launch.err = folder_ / "window.err";
      launch.quiet_leaks = true;
      std::vector<std::string> argv = {OSC_BINARY, "--window", "--scale",
                                       "1",        "--keys",   "<Right><Up>"};
      if (starts_full) argv.emplace_back("--fullscreen");
      Child window(argv, launch);
      const std::string id = FindWindow();
      ASSERT_FALSE(id.empty()) << "no window: " << ReadFile(folder_ / "window.err");
      ASSERT_EQ(Xdotool({"windowfocus", "--sync", id}).status, 0);
      // Out of the window's way, but where full screen covers all: the cursor mostly off it.
      ASSERT_EQ(Xdotool({"mousemove", "1279", "959"}).status, 0);
      bool full = starts_full;
      EXPECT_TRUE(full ? ShowsAt(id, 2, *expected, 0, 0) : ShowsAt(id, 1, *expected));
      for (const char* key : {"F11", "F11", "alt+Return", "alt+Return"}) {
        SCOPED_TRACE(key);
        ASSERT_EQ(Xdotool({"key", key}).status, 0);
        full = !full;
        EXPECT_TRUE(full ? ShowsAt(id, 2, *expected, 0, 0) : ShowsAt(id, 1, *expected));
      }
      kill(window.pid(), SIGTERM);
      EXPECT_EQ(window.Wait(10s), 128 + SIGTERM);
    }
  }
}

// A window that another client destroys (xdotool windowclose on a bare X server, as a kiosk's
// tools end a program) ends the program as its close button does: status 0 and nothing on the
// standard error, whether it waited in the main loop, in the help or while the closing notice
// was being typed.
TEST_F(WindowXvfbTest, AWindowDestroyedFromOutsideEndsAsAClose) {
  for (const char* key : {"", "F1", "Escape"}) {
    SCOPED_TRACE(key);
    Child::Launch launch;
    launch.display = display_;
    launch.folder = folder_;
    launch.err = folder_ / "window.err";
    launch.no_leak_check = true;  // the standard error is compared whole
    launch.environment = {PathWithItsHelp()};
    Child window({Program(), "--window", "--scale", "1"}, launch);
    const std::string id = FindWindow();
    ASSERT_FALSE(id.empty()) << "no window: " << ReadFile(folder_ / "window.err");
    if (*key != '\0') {
      ASSERT_EQ(Xdotool({"windowfocus", "--sync", id}).status, 0);
      ASSERT_EQ(Xdotool({"key", key}).status, 0);
      std::this_thread::sleep_for(500ms);
    }
    ASSERT_EQ(Xdotool({"windowclose", id}).status, 0);
    EXPECT_EQ(window.Wait(10s), 0);
    EXPECT_EQ(ReadFile(folder_ / "window.err"), "");
  }
}

}  // namespace
