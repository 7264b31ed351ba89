// Whole processes from start to exit or to their first frame, beside the process floor: each run
// of /bin/true, of a C program that only returns 0, of the headless program without and with a
// screenshot, of the window to its first frame on a virtual X server, and of the terminal to its
// first frame in a tmux pane, with its peak memory. The kinds take turns, one run each per round,
// so that the machine's changing load falls on all of them alike; each is given as the median of
// its runs with their spread (least and greatest).
//
// Then, once, the wake-ups a second of the window and of the terminal left alone: in the main loop,
// in a number entry, during the help (the help's processes counted too) and, for the window, after
// the closing notice; the times the program's threads went to sleep or were put off the processor
// (voluntary_ctxt_switches and nonvoluntary_ctxt_switches in /proc) over a few seconds.
//
//   osc_startup PROGRAM FLOOR [ROUNDS [OTHER]]
//
// OTHER, another build of the program (an older one), is measured in the same rounds, its rows
// marked [other].
//
// The first frame is observed, not inferred: the window's when the X server holds a drawn row of
// it (a row of the mapped window that is not all one colour); the terminal's when the first byte
// of the picture (what follows the terminal's questions) reaches tmux, read through pipe-pane.
//
// Started as `osc_startup --exec GO STARTED -- COMMAND...` (as the tmux pane's command), it waits
// until GO can be read, writes the monotonic clock's time and its pid to STARTED, and becomes
// COMMAND: the terminal run's start is the moment of its exec.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char kKeys[] = "<Left><Left><Left><Left>F2500<Enter>";

struct Sample {
  double ms = 0;
  double peak_mb = 0;
};

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// What went wrong, thrown up to main: the servers and the programs started meanwhile are ended on
// the way, none left behind.
struct Failed {
  std::string what;
};

[[noreturn]] void Fail(const std::string& what) { throw Failed{what}; }

std::vector<char*> Argv(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// The environment with NAME=VALUE set, or NAME left out when VALUE is null.
std::vector<std::string> EnvironmentWith(const char* name, const char* value) {
  std::vector<std::string> env;
  const std::string prefix = std::string(name) + "=";
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) env.emplace_back(*e);
  }
  if (value != nullptr) env.push_back(prefix + value);
  return env;
}

// Starts a program with its standard input and output on /dev/null, and its standard error too
// when `quiet`.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>* env = nullptr,
            bool quiet = false) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv = Argv(args);
  std::vector<char*> envp = env != nullptr ? Argv(*env) : std::vector<char*>{};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(),
                                  env != nullptr ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) Fail("no se puede ejecutar " + args[0] + ": " + std::strerror(spawned));
  return pid;
}

// Runs the program to its exit, which must be 0: the time from its start, and its peak memory in
// MB as the system counts it for the child.
Sample RunToExit(const std::vector<std::string>& args) {
  const Clock::time_point start = Clock::now();
  const pid_t pid = Spawn(args);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) Fail("wait4: " + std::string(std::strerror(errno)));
  const Clock::time_point end = Clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail(args[0] + " no terminó con 0");
  return {Milliseconds(end - start), static_cast<double>(usage.ru_maxrss) / 1024};
}

// The time of a run started here, and the peak memory of another run of it started through
// OSC_EXEC, which tells it on descriptor 3: the peak the system gives for a child counts what the
// process held before it became the program, for a child of this program this program's memory.
Sample StartToExit(const std::vector<std::string>& args) {
  Sample sample = RunToExit(args);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) Fail("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  std::vector<std::string> through = args;
  through.insert(through.begin(), OSC_EXEC);
  std::vector<char*> argv = Argv(through);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) Fail("no se puede ejecutar " + through[0]);
  std::string said;
  char buffer[64];
  for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) {
    said.append(buffer, static_cast<std::size_t>(got));
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || said.empty()) {
    Fail(args[0] + " no terminó con 0");
  }
  sample.peak_mb = std::stod(said) / 1024;
  return sample;
}

// The peak resident memory of a running process so far, in MB.
double PeakOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

void EndAndReap(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

// How long a state is left alone before its wake-ups are counted (what the last key started is
// done), and how long they are counted.
constexpr auto kSettle = 1s;
constexpr auto kIdleSpan = 3s;

// The states whose wake-ups are counted, in the order of their rows; the window alone reaches the
// last (the terminal ends with the notice).
constexpr const char* kIdleStates[] = {"in the main loop", "in a number entry", "during the help",
                                       "after the closing notice"};

// The wake-ups a second of each state, none where it is not measured.
using IdleRates = std::vector<std::optional<double>>;

// A line of /proc/PID/status as a number ("NAME:" its start), or -1 when it has none.
long StatusField(const std::filesystem::path& status_file, const std::string& name) {
  std::ifstream status(status_file);
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size()));
  }
  return -1;
}

std::string NameOf(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// The process and its descendants, found through the parents /proc gives.
std::vector<pid_t> Family(pid_t pid) {
  std::multimap<pid_t, pid_t> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const long parent = StatusField(entry.path() / "status", "PPid:");
    if (parent > 0) children.emplace(static_cast<pid_t>(parent), std::stoi(name));
  }
  std::vector<pid_t> family = {pid};
  for (std::size_t i = 0; i < family.size(); ++i) {
    const auto [first, last] = children.equal_range(family[i]);
    for (auto child = first; child != last; ++child) family.push_back(child->second);
  }
  return family;
}

bool HasDescendantNamed(pid_t pid, const std::string& name) {
  const std::vector<pid_t> family = Family(pid);
  return std::any_of(family.begin() + 1, family.end(),
                     [&](pid_t member) { return NameOf(member) == name; });
}

// Whether `done` comes true within `limit`, looked at every 20 ms.
bool Until(const std::function<bool()>& done, Clock::duration limit) {
  const Clock::time_point end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// How often each thread of the process and of its descendants has gone to sleep or been put off
// the processor so far, by thread id.
std::map<pid_t, long> ContextSwitches(pid_t pid) {
  std::map<pid_t, long> switches;
  for (const pid_t member : Family(pid)) {
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(member) + "/task", error)) {
      const long voluntary = StatusField(task.path() / "status", "voluntary_ctxt_switches:");
      const long forced = StatusField(task.path() / "status", "nonvoluntary_ctxt_switches:");
      if (voluntary < 0 || forced < 0) continue;  // gone meanwhile
      switches[std::stoi(task.path().filename().string())] = voluntary + forced;
    }
  }
  return switches;
}

// The wake-ups a second of the process and its descendants left alone, after kSettle, over
// kIdleSpan; `wait` passes the time given (and reads what must be read meanwhile). A thread that
// comes meanwhile counts from its start, one that goes is not counted.
double IdleRate(pid_t pid, const std::function<void(Clock::duration)>& wait) {
  wait(kSettle);
  const std::map<pid_t, long> before = ContextSwitches(pid);
  const Clock::time_point start = Clock::now();
  wait(kIdleSpan);
  const std::map<pid_t, long> after = ContextSwitches(pid);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  long woken = 0;
  for (const auto& [thread, count] : after) {
    const auto earlier = before.find(thread);
    woken += count - (earlier != before.end() ? earlier->second : 0);
  }
  return static_cast<double>(woken) / seconds;
}

void Sleep(Clock::duration span) { std::this_thread::sleep_for(span); }

// Ends and reaps a program on leaving the scope, however it is left.
class Reaped {
 public:
  explicit Reaped(pid_t pid) : pid_(pid) {}
  Reaped(const Reaped&) = delete;
  Reaped& operator=(const Reaped&) = delete;
  ~Reaped() { EndAndReap(pid_); }

 private:
  pid_t pid_;
};

// A virtual X server of its own, on the first free display number it finds.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    // The server writes its display number on the pipe's end it is given.
    int fds[2];
    if (pipe(fds) != 0) Fail("pipe");
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    pid_ = Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                  "1280x1024x24", "-nolisten", "tcp"},
                 nullptr, true);
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) Fail("Xvfb no ha dicho su número de pantalla");
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
    if (display_ == nullptr) Fail("no se puede conectar con Xvfb " + name_);
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // a window gone meanwhile
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  }
  ~VirtualDisplay() {
    XCloseDisplay(display_);
    EndAndReap(pid_);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& name() const { return name_; }

  // From the start of the program to the first drawn row of its window.
  Sample WindowFirstFrame(const std::string& program) {
    const Shown shown = Show(program);
    const Sample sample{Milliseconds(shown.drawn - shown.start), PeakOf(shown.pid)};
    EndAndReap(shown.pid);
    return sample;
  }

  // The window's wake-ups a second in each of kIdleStates, the keys typed with xdotool: in the
  // main loop after its first frame; after f and 2 in the frequency's entry; after 5, Enter and F1
  // during the help; after Esc out of the help and Esc again, once the notice has been typed (about
  // 30 s) and the title says a key closes the window.
  IdleRates WindowIdle(const std::string& program) {
    const Shown shown = Show(program);
    const Reaped reaped{shown.pid};
    const std::string id = std::to_string(shown.window);
    Xdotool({"windowfocus", "--sync", id});
    IdleRates rates;
    rates.emplace_back(IdleRate(shown.pid, Sleep));
    Xdotool({"key", "--delay", "30", "f", "2"});
    rates.emplace_back(IdleRate(shown.pid, Sleep));
    Xdotool({"key", "--delay", "30", "5", "Return", "F1"});
    if (!Until([&] { return HasDescendantNamed(shown.pid, "AYUDA"); }, 10s)) {
      Fail("la ayuda no ha empezado en la ventana en 10 s");
    }
    rates.emplace_back(IdleRate(shown.pid, Sleep));
    Xdotool({"key", "Escape"});
    if (!Until([&] { return !HasDescendantNamed(shown.pid, "AYUDA"); }, 10s)) {
      Fail("la ayuda no ha terminado en la ventana en 10 s");
    }
    Xdotool({"key", "Escape"});
    if (!Until([&] { return Title(shown.window).find("pulse una tecla") != std::string::npos; },
               90s)) {
      Fail("la ventana no ha terminado el aviso en 90 s");
    }
    rates.emplace_back(IdleRate(shown.pid, Sleep));
    return rates;
  }

 private:
  struct Shown {
    pid_t pid = 0;
    Window window = 0;
    Clock::time_point start, drawn;
  };

  // Starts the program's window and waits for its first drawn row.
  Shown Show(const std::string& program) {
    while (XPending(display_) > 0) {
      XEvent stale;
      XNextEvent(display_, &stale);
    }
    const std::vector<std::string> env = EnvironmentWith("DISPLAY", name_.c_str());
    Shown shown;
    shown.start = Clock::now();
    shown.pid = Spawn({program, "--window", "--scale", "1"}, &env);
    const Clock::time_point limit = shown.start + 10s;
    while (Clock::now() < limit) {
      if (shown.window == 0) {
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        if (XPending(display_) == 0) poll(&fd, 1, 10);
        while (XPending(display_) > 0) {
          XEvent event;
          XNextEvent(display_, &event);
          if (event.type == MapNotify) shown.window = event.xmap.window;
        }
        continue;
      }
      if (Drawn(shown.window)) {
        shown.drawn = Clock::now();
        return shown;
      }
    }
    EndAndReap(shown.pid);
    Fail("la ventana no ha mostrado nada en 10 s");
  }

  // Runs xdotool on this server, which must succeed.
  void Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "/usr/bin/xdotool");
    const std::vector<std::string> env = EnvironmentWith("DISPLAY", name_.c_str());
    const pid_t pid = Spawn(args, &env, true);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("xdotool " + args[1] + " ha fallado");
  }

  // The window's title, as its _NET_WM_NAME holds it.
  std::string Title(Window window) {
    const Atom name = XInternAtom(display_, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display_, window, name, 0, 1024, False, AnyPropertyType, &type, &format,
                           &count, &left, &data) == Success &&
        data != nullptr) {
      if (format == 8) title.assign(reinterpret_cast<const char*>(data), count);
      XFree(data);
    }
    return title;
  }

  // Whether the middle row of the window holds more than one colour.
  bool Drawn(Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes) == 0 || attributes.width < 2) {
      return false;
    }
    XImage* row = XGetImage(display_, window, 0, attributes.height / 2,
                            static_cast<unsigned>(attributes.width), 1, AllPlanes, ZPixmap);
    if (row == nullptr) return false;
    bool varied = false;
    const unsigned long first = XGetPixel(row, 0, 0);
    for (int x = 1; x < attributes.width && !varied; ++x) varied = XGetPixel(row, x, 0) != first;
    XDestroyImage(row);
    return varied;
  }

  pid_t pid_ = 0;
  std::string name_;
  Display* display_ = nullptr;
};

// A tmux server of its own with a window of 120 x 40 cells.
class TmuxServer {
 public:
  explicit TmuxServer(std::string self) : self_(std::move(self)) {
    char pattern[] = "/tmp/osc_startup_XXXXXX";
    if (mkdtemp(pattern) == nullptr) Fail("mkdtemp");
    dir_ = pattern;
    Run({"-f", "/dev/null", "new-session", "-d", "-s", "bench", "-x", "120", "-y", "40", "sleep",
         "100000"});
  }
  ~TmuxServer() {
    // Ended on the way out of a failure too, when nothing more can be told of one here.
    try {
      Run({"kill-server"});
      for (const char* name : {"socket", "go", "out", "started"}) {
        std::remove((dir_ + "/" + name).c_str());
      }
      rmdir(dir_.c_str());
    } catch (...) {
    }
  }
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  // From the exec of the program in a pane to the first byte of its picture there.
  Sample TerminalFirstFrame(const std::string& program) {
    const Pane pane = Start(program);
    End(pane);
    return pane.sample;
  }

  // The terminal's wake-ups a second in the first three of kIdleStates, the keys sent by tmux: in
  // the main loop after its first frame; after f and 2 in the frequency's entry; after 5, Enter and
  // F1 during the help. (After the closing notice the program ends.)
  IdleRates TerminalIdle(const std::string& program) {
    const Pane pane = Start(program);
    const auto wait = [&](Clock::duration span) { Drain(pane.output, span); };
    IdleRates rates;
    rates.emplace_back(IdleRate(pane.pid, wait));
    Run({"send-keys", "-t", "run", "f", "2"});
    rates.emplace_back(IdleRate(pane.pid, wait));
    Run({"send-keys", "-t", "run", "5", "Enter"});
    wait(200ms);
    Run({"send-keys", "-t", "run", "F1"});
    if (!Until(
            [&] {
              Drain(pane.output, 0s);
              return HasDescendantNamed(pane.pid, "AYUDA");
            },
            10s)) {
      Fail("la ayuda no ha empezado en el terminal en 10 s");
    }
    rates.emplace_back(IdleRate(pane.pid, wait));
    Run({"send-keys", "-t", "run", "Escape"});
    if (!Until(
            [&] {
              Drain(pane.output, 0s);
              return !HasDescendantNamed(pane.pid, "AYUDA");
            },
            10s)) {
      Fail("la ayuda no ha terminado en el terminal en 10 s");
    }
    rates.emplace_back(std::nullopt);
    End(pane);
    return rates;
  }

 private:
  // A run of the program in a pane, its picture up: the pane's output still open for reading.
  struct Pane {
    pid_t pid = 0;
    int output = -1;
    Sample sample;
  };

  // Starts the program in a pane and waits for the first byte of its picture.
  Pane Start(const std::string& program) {
    const std::string go = dir_ + "/go", started = dir_ + "/started", out = dir_ + "/out";
    for (const std::string& fifo : {go, out}) {
      std::remove(fifo.c_str());
      if (mkfifo(fifo.c_str(), 0600) != 0) Fail("mkfifo " + fifo);
    }
    std::remove(started.c_str());
    // The pane waits for GO; its output goes to OUT, read here, from before the program starts.
    Run({"new-window", "-d", "-n", "run", "env", "COLORTERM=truecolor", self_, "--exec", go,
         started, "--", program, "--terminal", ";", "pipe-pane", "-t", "run", "cat > " + out});
    const int output = open(out.c_str(), O_RDONLY);
    const int start_fd = open(go.c_str(), O_WRONLY);
    if (output < 0 || start_fd < 0) Fail("fifo");
    if (write(start_fd, "g", 1) != 1) Fail("write");
    close(start_fd);
    const std::optional<Clock::time_point> first = PictureArrives(output);
    if (!first) Fail("el terminal no ha mostrado nada en 10 s");
    std::ifstream note(started);
    long long start_ns = 0;
    pid_t pid = 0;
    note >> start_ns >> pid;
    if (pid <= 0) Fail("no se sabe cuándo empezó el programa en tmux");
    return {pid, output,
            Sample{Milliseconds(first->time_since_epoch() - std::chrono::nanoseconds(start_ns)),
                   PeakOf(pid)}};
  }

  void End(const Pane& pane) {
    close(pane.output);
    kill(pane.pid, SIGTERM);
    // The pane closes with the program.
    while (Run({"list-windows", "-t", "bench", "-F", "#W"}).find("run") != std::string::npos) {
      std::this_thread::sleep_for(5ms);
    }
  }

  // Reads and drops what comes on `output` for `span` (at least once what is there already).
  static void Drain(int output, Clock::duration span) {
    const Clock::time_point end = Clock::now() + span;
    do {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      pollfd fd{output, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0) continue;
      char buffer[4096];
      if (read(output, buffer, sizeof buffer) <= 0)
        Sleep(std::max(end - Clock::now(), Clock::duration::zero()));
    } while (Clock::now() < end);
  }

  // When the first byte of the picture comes on `output`, the pane's output; none within 10 s.
  // What the program writes first are its questions to the terminal, the last of them the device
  // attributes' (ESC [ c); its picture comes after them.
  static std::optional<Clock::time_point> PictureArrives(int output) {
    const std::string questions = "\x1b[c";
    std::string seen;
    const Clock::time_point limit = Clock::now() + 10s;
    while (Clock::now() < limit) {
      pollfd fd{output, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t got = read(output, buffer, sizeof buffer);
      const Clock::time_point now = Clock::now();
      if (got <= 0) break;
      seen.append(buffer, static_cast<std::size_t>(got));
      const std::size_t asked = seen.find(questions);
      if (asked != std::string::npos && seen.size() > asked + questions.size()) return now;
    }
    return std::nullopt;
  }

  std::string Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"/usr/bin/tmux", "-S", dir_ + "/socket"});
    // Closed on exec but for the copy made the client's output: the server that a client starts
    // keeps no end of it.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) Fail("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv = Argv(args);
    const std::vector<std::string> env = EnvironmentWith("TMUX", nullptr);
    std::vector<char*> envp = Argv(env);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
      Fail("no se puede ejecutar tmux");
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string said;
    char buffer[256];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) {
      said.append(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return said;
  }

  std::string self_;
  std::string dir_;
};

// The pane's side of a terminal run: waits for the go, notes the time and becomes the program.
int ExecWhenTold(int argc, char** argv) {
  if (argc < 6 || std::strcmp(argv[4], "--") != 0) return 2;
  const int go = open(argv[2], O_RDONLY);
  char c = 0;
  if (go < 0 || read(go, &c, 1) != 1) return 1;
  close(go);
  const auto now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
  {
    std::ofstream note(argv[3]);
    note << now << " " << getpid() << "\n";
  }
  execv(argv[5], argv + 5);
  return 127;
}

struct Figures {
  std::string name;
  std::vector<Sample> samples;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Print(const std::vector<Figures>& all, std::size_t floor_index) {
  std::vector<double> floor_ms;
  for (const Sample& s : all[floor_index].samples) floor_ms.push_back(s.ms);
  const double floor = Median(floor_ms);
  std::printf("\n%-42s %9s %9s %9s %8s %9s\n", "Whole process (ms)", "median", "least", "greatest",
              "x floor", "peak MB");
  for (const Figures& figures : all) {
    if (figures.samples.empty()) continue;
    std::vector<double> ms, mb;
    for (const Sample& s : figures.samples) {
      ms.push_back(s.ms);
      mb.push_back(s.peak_mb);
    }
    const double median = Median(ms);
    std::printf("%-42s %9.2f %9.2f %9.2f %8.2f %9.2f\n", figures.name.c_str(), median,
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
                median / floor, Median(mb));
  }
  std::printf("(%zu runs each; x floor: the median against the C program that returns 0)\n",
              all[floor_index].samples.size());
}

// One row per state of the wake-ups a second, the window's and the terminal's, beside the target.
void PrintIdle(const IdleRates& window, const IdleRates& terminal) {
  const auto cell = [](const IdleRates& rates, std::size_t i) {
    char text[16] = "-";
    if (i < rates.size() && rates[i]) std::snprintf(text, sizeof text, "%.2f", *rates[i]);
    return std::string(text);
  };
  std::printf("\n%-42s %9s %9s %9s\n", "Idle wake-ups a second", "window", "terminal", "target");
  for (std::size_t i = 0; i < std::size(kIdleStates); ++i) {
    std::printf("%-42s %9s %9s %9d\n", kIdleStates[i], cell(window, i).c_str(),
                cell(terminal, i).c_str(), 0);
  }
  std::printf(
      "(one run each; voluntary and nonvoluntary context switches of the program's threads,\n"
      "and of the help's, over %lld s after %lld s left alone)\n",
      static_cast<long long>(std::chrono::seconds(kIdleSpan).count()),
      static_cast<long long>(std::chrono::seconds(kSettle).count()));
}

bool Runs(const char* program) { return access(program, X_OK) == 0; }

// The four figures of one program, in the order of the table.
std::vector<Sample> MeasureProgram(const std::string& program, const std::string& screenshot,
                                   std::optional<VirtualDisplay>& x,
                                   std::optional<TmuxServer>& tmux) {
  const std::vector<std::string> headless = {program, "--headless", "--keys", kKeys};
  std::vector<std::string> with_screenshot = headless;
  with_screenshot.insert(with_screenshot.end(), {"--screenshot", screenshot});
  return {StartToExit(headless), StartToExit(with_screenshot),
          x ? x->WindowFirstFrame(program) : Sample{},
          tmux ? tmux->TerminalFirstFrame(program) : Sample{}};
}

// Every kind of run, ROUNDS times each, taking turns; the rows of OTHER after the others when it is
// named.
std::vector<Figures> Measure(const std::string& program, const std::string& other,
                             const std::string& floor_program, int rounds,
                             std::optional<VirtualDisplay>& x, std::optional<TmuxServer>& tmux) {
  const std::string screenshot = "/tmp/osc_startup_" + std::to_string(getpid()) + ".png";
  std::vector<Figures> all = {{"/bin/true", {}},
                              {"C program returning 0 (floor)", {}},
                              {"headless, to exit", {}},
                              {"headless with screenshot, to exit", {}},
                              {"window, to first frame (Xvfb)", {}},
                              {"terminal, to first frame (tmux)", {}}};
  std::vector<std::string> programs = {program};
  if (!other.empty()) {
    programs.push_back(other);
    for (std::size_t i = 2; i < 6; ++i) all.push_back({all[i].name + " [other]", {}});
  }
  // One round first, not counted: the files in the page cache, the servers settled.
  for (int round = -1; round < rounds; ++round) {
    std::vector<Sample> samples = {StartToExit({"/bin/true"}), StartToExit({floor_program})};
    for (const std::string& measured : programs) {
      const std::vector<Sample> figures = MeasureProgram(measured, screenshot, x, tmux);
      samples.insert(samples.end(), figures.begin(), figures.end());
    }
    if (round < 0) continue;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      if (samples[i].ms > 0) all[i].samples.push_back(samples[i]);
    }
  }
  std::remove(screenshot.c_str());
  return all;
}

void Bench(int argc, char** argv) {
  const std::string program = argv[1], floor_program = argv[2];
  const int rounds = argc >= 4 ? std::atoi(argv[3]) : 30;
  if (rounds < 1) Fail("las rondas han de ser al menos 1");
  // Another build of the program (an older one), measured in the same rounds.
  const std::string other = argc == 5 ? argv[4] : "";
  char self_name[4096];
  const ssize_t length = readlink("/proc/self/exe", self_name, sizeof self_name - 1);
  if (length <= 0) Fail("readlink /proc/self/exe");
  const std::string self(self_name, static_cast<std::size_t>(length));
  std::optional<VirtualDisplay> x;
  if (Runs("/usr/bin/Xvfb")) {
    x.emplace();
  } else {
    std::fprintf(stderr, "osc_startup: sin Xvfb, la ventana no se mide\n");
  }
  std::optional<TmuxServer> tmux;
  if (Runs("/usr/bin/tmux")) {
    tmux.emplace(self);
  } else {
    std::fprintf(stderr, "osc_startup: sin tmux, el terminal no se mide\n");
  }

  const std::vector<Figures> all = Measure(program, other, floor_program, rounds, x, tmux);
  Print(all, 1);
  if (!other.empty()) std::printf("[other]: %s\n", other.c_str());

  IdleRates window, terminal;
  if (x && Runs("/usr/bin/xdotool")) {
    window = x->WindowIdle(program);
  } else if (x) {
    std::fprintf(stderr, "osc_startup: sin xdotool, la ventana en reposo no se mide\n");
  }
  if (tmux) terminal = tmux->TerminalIdle(program);
  PrintIdle(window, terminal);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--exec") == 0) return ExecWhenTold(argc, argv);
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "uso: osc_startup PROGRAMA SUELO [RONDAS [OTRO_PROGRAMA]]\n");
    return 2;
  }
  try {
    Bench(argc, argv);
  } catch (const Failed& failed) {
    std::fflush(stdout);
    std::fprintf(stderr, "osc_startup: %s\n", failed.what.c_str());
    return 1;
  }
  return 0;
}
