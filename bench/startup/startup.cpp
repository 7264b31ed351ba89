// Whole processes from start to exit or to their first frame, beside the process floor: each run
// of /bin/true, of a C program that only returns 0, of the headless program without and with a
// screenshot, of the window to its first frame on a virtual X server, and of the terminal to its
// first frame in a tmux pane, with its peak memory. The kinds take turns, one run each per round,
// so that the machine's changing load falls on all of them alike; each is given as the median of
// its runs with their spread (least and greatest).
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
#include <fstream>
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

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "osc_startup: %s\n", what.c_str());
  std::exit(1);
}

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
    while (XPending(display_) > 0) {
      XEvent stale;
      XNextEvent(display_, &stale);
    }
    const std::vector<std::string> env = EnvironmentWith("DISPLAY", name_.c_str());
    const Clock::time_point start = Clock::now();
    const pid_t pid = Spawn({program, "--window", "--scale", "1"}, &env);
    Window shown = 0;
    const Clock::time_point limit = start + 10s;
    while (Clock::now() < limit) {
      if (shown == 0) {
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        if (XPending(display_) == 0) poll(&fd, 1, 10);
        while (XPending(display_) > 0) {
          XEvent event;
          XNextEvent(display_, &event);
          if (event.type == MapNotify) shown = event.xmap.window;
        }
        continue;
      }
      if (Drawn(shown)) {
        const Clock::time_point end = Clock::now();
        const Sample sample{Milliseconds(end - start), PeakOf(pid)};
        EndAndReap(pid);
        return sample;
      }
    }
    EndAndReap(pid);
    Fail("la ventana no ha mostrado nada en 10 s");
  }

 private:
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
    Run({"kill-server"});
    for (const char* name : {"socket", "go", "out", "started"}) {
      std::remove((dir_ + "/" + name).c_str());
    }
    rmdir(dir_.c_str());
  }
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  // From the exec of the program in a pane to the first byte of its picture there.
  Sample TerminalFirstFrame(const std::string& program) {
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
    close(output);
    std::ifstream note(started);
    long long start_ns = 0;
    pid_t pid = 0;
    note >> start_ns >> pid;
    if (pid <= 0) Fail("no se sabe cuándo empezó el programa en tmux");
    const Sample sample{
        Milliseconds(first->time_since_epoch() - std::chrono::nanoseconds(start_ns)), PeakOf(pid)};
    kill(pid, SIGTERM);
    // The pane closes with the program.
    while (Run({"list-windows", "-t", "bench", "-F", "#W"}).find("run") != std::string::npos) {
      std::this_thread::sleep_for(5ms);
    }
    return sample;
  }

 private:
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

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--exec") == 0) return ExecWhenTold(argc, argv);
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "uso: osc_startup PROGRAMA SUELO [RONDAS [OTRO_PROGRAMA]]\n");
    return 2;
  }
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
  return 0;
}
