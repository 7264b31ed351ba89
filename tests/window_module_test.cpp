// The window as a module the program loads only when the window is chosen: a headless run maps
// none of the desktop's libraries, and a module that is missing or cannot be loaded is told
// clearly, the default choice going on without it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/window/loader.h"
#include "tests/support/testing.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RunProgramFile;

// Every log the loader wrote under `prefix` (one per process, PREFIX.PID).
std::string LoaderLogs(const fs::path& prefix) {
  std::string logs;
  for (const fs::directory_entry& entry : fs::directory_iterator(prefix.parent_path())) {
    if (entry.path().filename().string().starts_with(prefix.filename().string())) {
      logs += ReadFile(entry.path().string());
    }
  }
  return logs;
}

class WindowModuleTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "window_module_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The program with a desktop named where none answers, none of the runtime folder's, and the
  // sanitizer's leak check off (the desktop libraries' own allocations are not the program's).
  testing_support::Finished RunWithDisplay(const std::string& program,
                                           const std::vector<std::string>& args) {
    std::vector<std::string> command = {"-u",
                                        "WAYLAND_DISPLAY",
                                        "-u",
                                        "XDG_RUNTIME_DIR",
                                        "-u",
                                        "SDL_VIDEODRIVER",
                                        "DISPLAY=:4711",
                                        "ASAN_OPTIONS=detect_leaks=0",
                                        program};
    command.insert(command.end(), args.begin(), args.end());
    return RunProgramFile("/usr/bin/env", command, (dir_ / "run").string());
  }

  // A copy of the program in a folder of the test's own, as installed; the module's file beside
  // it, where a program that took its module from beside itself would look, without the module.
  fs::path CopyProgram() {
    fs::path program = dir_ / "bin" / "osciloscopio";
    fs::create_directories(program.parent_path());
    fs::copy_file(OSC_BINARY, program);
    module_ =
        (program.parent_path() /
         fs::path(OSC_WINDOW_MODULE_FILE).lexically_relative(fs::path(OSC_BINARY).parent_path()))
            .lexically_normal();
    fs::create_directories(module_.parent_path());
    return program;
  }

  fs::path dir_;
  fs::path module_;
};

TEST_F(WindowModuleTest, AHeadlessRunMapsNoDesktopLibrary) {
  const fs::path log = dir_ / "loader";
  const auto run =
      RunProgramFile("/usr/bin/env",
                     {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + log.string(), "DISPLAY=:4711",
                      OSC_BINARY, "--headless", "--keys", "<Left><Left>F2500<Enter>",
                      "--screenshot", (dir_ / "screen.png").string()},
                     (dir_ / "run").string());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string logs = LoaderLogs(log);
  // The log is there and names what was mapped.
  ASSERT_NE(logs.find("file=libc.so"), std::string::npos) << logs;
  EXPECT_EQ(testing_support::DesktopLibrariesNamed(logs), std::vector<std::string>{}) << logs;
}

// A file in the module's place, as a test lays it: its content, or a folder, a pipe, or a file the
// program may not read.
struct ModuleCase {
  const char* name;
  enum Kind { kNone, kFile, kFolder, kPipe, kUnreadable } kind;
  std::string content;
  std::string reason;  // what follows "no se puede abrir una ventana: " and the module's path
};

// Lays the case's file at `path`, nothing there first.
void LayModule(const ModuleCase& c, const fs::path& path) {
  fs::remove_all(path);
  switch (c.kind) {
    case ModuleCase::kNone:
      break;
    case ModuleCase::kFile:
    case ModuleCase::kUnreadable:
      std::ofstream(path, std::ios::binary) << c.content;
      if (c.kind == ModuleCase::kUnreadable) fs::permissions(path, fs::perms::none);
      break;
    case ModuleCase::kFolder:
      fs::create_directory(path);
      break;
    case ModuleCase::kPipe:
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      break;
  }
}

// Every file that cannot be the window's module, and what is said of it after its path.
std::vector<ModuleCase> ModuleCases() {
  // The real module with the name of the SDL2 library it needs changed to one that no system has.
  const std::string real = ReadFile(OSC_WINDOW_MODULE_FILE);
  std::string renamed = real;
  const std::string needed = "libSDL2-2.0.so.0";
  const std::size_t at = renamed.find(needed);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) renamed.replace(at, needed.size(), "libSDL2-9.9.so.9");
  const std::string cut = ": est\u00e1 incompleto: el archivo acaba antes que el m\u00f3dulo";
  return {
      {"missing", ModuleCase::kNone, "", ": no existe ese archivo o carpeta"},
      {"a library missing", ModuleCase::kFile, renamed,
       ": falta la biblioteca libSDL2-9.9.so.9 que necesita"},
      {"not a module", ModuleCase::kFile, "no soy un m\u00f3dulo\n",
       ": no es un m\u00f3dulo que el sistema pueda cargar"},
      {"another version", ModuleCase::kFile, ReadFile(OSC_OTHER_VERSION_MODULE),
       ": no es de esta versi\u00f3n del programa"},
      {"empty", ModuleCase::kFile, "", ": est\u00e1 vac\u00edo"},
      {"cut inside its code", ModuleCase::kFile, real.substr(0, 64 * 1024), cut},
      {"cut inside its header", ModuleCase::kFile, real.substr(0, 20), cut},
      {"a folder", ModuleCase::kFolder, "", ": es una carpeta, no un archivo"},
      {"a pipe", ModuleCase::kPipe, "", ": no es un archivo normal"},
      {"unreadable", ModuleCase::kUnreadable, real, ": permiso denegado"},
  };
}

// What the loader says of a module's file: the verb before the module's name.
std::string Told(const ModuleCase& c, const std::string& path) {
  const char* verb = c.kind == ModuleCase::kNone         ? "no se encuentra"
                     : c.kind == ModuleCase::kUnreadable ? "no se puede leer"
                                                         : "no se puede cargar";
  return std::string(verb) + " el m\u00f3dulo de la ventana " + path + c.reason;
}

// The loader's word on the module file `path`, from a child process of its own (one that cuts it
// short, or waits for ever, fails the case, not the test), as the user `user` when not -1; what a
// child that ended otherwise left, or "(no answer)".
std::string LoaderSays(const fs::path& path, uid_t user) {
  int fds[2];
  if (pipe(fds) != 0) return "(no pipe)";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (user != static_cast<uid_t>(-1) && (setgid(user) != 0 || setuid(user) != 0)) _exit(3);
    // The messages in Spanish, as for a user whose system has no language of its own.
    unsetenv("LANGUAGE");
    setenv("LC_ALL", "C", 1);
    const auto loaded = frontends::LoadWindowModule(path.string());
    const std::string said = loaded ? "(loaded)" : loaded.failure().message;
    (void)!write(fds[1], said.data(), said.size());
    _exit(0);
  }
  close(fds[1]);
  std::string said;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       std::chrono::steady_clock::now() < until;) {
    pollfd ready{fds[0], POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char bytes[512];
    const ssize_t n = read(fds[0], bytes, sizeof bytes);
    if (n <= 0) break;
    said.append(bytes, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (said.empty() && WIFSIGNALED(status))
    return "(ended by signal " + std::to_string(WTERMSIG(status)) + ")";
  return said.empty() ? "(no answer)" : said;
}

// Each file that cannot be the module is told for what it is, before the loader maps it: a cut one
// does not kill the program, a pipe does not hold it, one it may not read is not a library
// missing. Unreadable is checked as a user who is not root (root reads every file).
TEST_F(WindowModuleTest, EachFileThatCannotBeTheModuleIsToldForWhatItIs) {
  const fs::path module = dir_ / "lib" / "window.so";
  fs::create_directories(module.parent_path());
  for (const ModuleCase& c : ModuleCases()) {
    SCOPED_TRACE(c.name);
    LayModule(c, module);
    uid_t user = static_cast<uid_t>(-1);
    if (c.kind == ModuleCase::kUnreadable && geteuid() == 0) {
      user = 65534;  // nobody, who may go into the test's folders but not read the file
      fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_exec);
      fs::permissions(module.parent_path(), fs::perms::owner_all | fs::perms::others_exec);
    }
    EXPECT_EQ(LoaderSays(module, user), Told(c, module.string()));
  }
}

// Runs `command` in a mount namespace of its own where the build tree's module folder is `folder`,
// so that the build tree's program finds there what the test laid; false where the system makes no
// such namespace.
bool WithModuleFolder(const fs::path& folder, std::vector<std::string>& command) {
  std::vector<std::string> unshare = {"unshare", "--mount"};
  if (geteuid() != 0) unshare.emplace_back("--map-root-user");
  std::vector<std::string> probe = unshare;
  probe.emplace_back("true");
  if (RunProgramFile("/usr/bin/env", probe, folder.string() + ".probe").status != 0) return false;
  unshare.insert(unshare.end(),
                 {"/bin/sh", "-c", "mount --bind \"$0\" \"$1\" && shift && exec \"$@\"",
                  folder.string(), fs::path(OSC_WINDOW_MODULE_FILE).parent_path().string()});
  unshare.insert(unshare.end(), command.begin(), command.end());
  command = unshare;
  return true;
}

// Through the program: --window fails with the reason, and the default choice says it before it
// takes what it would without a display.
TEST_F(WindowModuleTest, AModuleThatCannotBeHadIsToldAndTheDefaultGoesOnWithout) {
  const fs::path folder = dir_ / "lib";
  fs::create_directories(folder);
  const fs::path module = folder / "window.so";
  const std::string path = OSC_WINDOW_MODULE_FILE;
  std::vector<std::string> probe = {"true"};
  if (!WithModuleFolder(folder, probe)) GTEST_SKIP() << "no mount namespace for the module's place";
  for (const ModuleCase& c : ModuleCases()) {
    if (c.kind == ModuleCase::kUnreadable) continue;  // in a namespace's root, every file reads
    SCOPED_TRACE(c.name);
    LayModule(c, module);
    const std::string told = "osciloscopio: no se puede abrir una ventana: " + Told(c, path) + "\n";
    for (const bool named : {true, false}) {
      std::vector<std::string> command = {OSC_BINARY};
      if (named) command.emplace_back("--window");
      ASSERT_TRUE(WithModuleFolder(folder, command));
      const auto run = RunWithDisplay("/usr/bin/env", command);
      EXPECT_EQ(run.status, 1);
      // No terminal either (the standard input is /dev/null): as without a display.
      EXPECT_EQ(
          run.err,
          named ? told : told + "osciloscopio: no hay pantalla ni terminal: use --headless\n");
    }
  }
}

// A copy of the program, or a link to it, elsewhere loads no module beside itself: only the one of
// the folder it was built or installed for.
TEST_F(WindowModuleTest, ACopyOrALinkOfTheProgramLoadsNoModuleBesideIt) {
  const fs::path copy = CopyProgram();
  std::ofstream(module_, std::ios::binary) << "no soy un m\u00f3dulo\n";
  const fs::path link = copy.parent_path() / "enlace";
  std::error_code linked;
  fs::create_hard_link(OSC_BINARY, link, linked);
  for (const fs::path& program : {copy, link}) {
    if (program == link && linked) continue;  // the build tree on another file system
    SCOPED_TRACE(program.filename().string());
    const auto run = RunWithDisplay(program.string(), {"--window"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.find(module_.string()), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(OSC_WINDOW_MODULE_FILE), std::string::npos) << run.err;
  }
}

// The module the build made loads and opens: what the window says is its own, of the display that
// does not answer.
TEST_F(WindowModuleTest, TheBuiltModuleLoadsIntoTheProgram) {
  const auto run = RunWithDisplay(OSC_BINARY, {"--window"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.find("m\u00f3dulo"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("osciloscopio: no "), std::string::npos) << run.err;
}

// Whether a dynamic symbol is the C++ runtime's or a sanitizer's, which a program exports for the
// shared copies of them that a sanitizer's build links.
bool RuntimeSymbol(const std::string& name) {
  for (const char* prefix :
       {"_ZNSt", "_ZNKSt", "_ZSt", "_ZTISt", "_ZTSSt", "_ZTVSt", "_ZTVN10__cxxabiv1", "_Znw",
        "_Zna", "_Zdl", "_Zda", "__cxa_", "__gxx_", "__asan", "__ubsan", "__lsan", "__sanitizer"}) {
    if (name.starts_with(prefix)) return true;
  }
  return false;
}

// The seam is the module's one entry point: the program exports none of its own symbols (those it
// defines for the dynamic loader are the C library's, which carry its version, and the C++
// runtime's), and the module exports its entry point alone.
TEST_F(WindowModuleTest, TheProgramExportsNothingAndTheModuleItsEntryAlone) {
  const auto defined = [this](const std::string& file) {
    const auto run = RunProgramFile(OSC_NM, {"-D", "--defined-only", file}, (dir_ / "nm").string());
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> names;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      const std::string name = line.substr(line.rfind(' ') + 1);
      if (name.find('@') == std::string::npos && !RuntimeSymbol(name)) names.push_back(name);
    }
    return names;
  };
  EXPECT_EQ(defined(OSC_BINARY), std::vector<std::string>{});
  EXPECT_EQ(defined(OSC_WINDOW_MODULE_FILE), std::vector<std::string>{"osc_window_module"});
}

}  // namespace
