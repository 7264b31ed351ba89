// The command interpreter's children: the search path they get, the programs it would not find,
// and a child's tree killed at once.
#include "system/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/testing.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;

// The folder of this test's own program: the program's folder, as the children see it.
std::string OwnFolder() { return fs::canonical("/proc/self/exe").parent_path().string(); }

TEST(ChildProcess, TheProgramsFolderComesFirstInTheChildsSearchPath) {
  ASSERT_EQ(sys::ProgramFolder(), OwnFolder());
  EXPECT_EQ(sys::ChildSearchPath("/usr/bin:/bin"), OwnFolder() + ":/usr/bin:/bin");
  EXPECT_EQ(sys::ChildSearchPath(""), OwnFolder() + ":");
  // PATH not set: the system's default path, as the interpreter uses then.
  const std::string search = sys::ChildSearchPath(nullptr);
  EXPECT_EQ(search.rfind(OwnFolder() + ":", 0), 0u) << search;
  EXPECT_NE(search.find("/bin"), std::string::npos) << search;
}

// Runs `command` through StartShell with its standard output into a file, and reads it.
std::string ShellOutput(const std::string& command, char* const* environment = nullptr) {
  const std::string file = testing::TempDir() + "child_process_" + std::to_string(getpid());
  const int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const display::Result<pid_t> child =
      sys::StartShell(command, {.output = out, .environment = environment});
  close(out);
  EXPECT_TRUE(child.ok());
  if (child) sys::WaitForChild(*child);
  std::string text = ReadFile(file);
  fs::remove(file);
  return text;
}

TEST(ChildProcess, TheChildGetsThatSearchPathWhateverItsEnvironment) {
  std::string path = "PATH=/usr/bin:/bin", other = "OTHER=1";
  char* with_path[] = {path.data(), other.data(), nullptr};
  char* without_path[] = {other.data(), nullptr};
  char* nothing[] = {nullptr};
  EXPECT_EQ(ShellOutput("echo \"$PATH $OTHER\"", with_path), OwnFolder() + ":/usr/bin:/bin 1\n");
  EXPECT_EQ(ShellOutput("echo \"$PATH\"", without_path), sys::ChildSearchPath(nullptr) + "\n");
  EXPECT_EQ(ShellOutput("echo \"$PATH\"", nothing), sys::ChildSearchPath(nullptr) + "\n");
}

// The program's PATH for the time of a test.
class WithPath {
 public:
  explicit WithPath(const std::string& path) {
    const char* before = std::getenv("PATH");
    had_ = before != nullptr;
    if (had_) before_ = before;
    setenv("PATH", path.c_str(), 1);
  }
  ~WithPath() {
    if (had_) {
      setenv("PATH", before_.c_str(), 1);
    } else {
      unsetenv("PATH");
    }
  }
  WithPath(const WithPath&) = delete;
  WithPath& operator=(const WithPath&) = delete;

 private:
  bool had_ = false;
  std::string before_;
};

TEST(ChildProcess, FindCommandTellsOfAProgramTheInterpreterWouldNotFind) {
  const fs::path folder = fs::path(testing::TempDir()) / ("find_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "bin" / "carpeta");
  const auto make = [&](const std::string& name, fs::perms perms) {
    std::ofstream(folder / "bin" / name) << "#!/bin/sh\n";
    fs::permissions(folder / "bin" / name, perms);
  };
  make("ejecutable", fs::perms::owner_all);
  make("no_ejecutable", fs::perms::owner_read | fs::perms::owner_write);
  const WithPath path((folder / "bin").string() + ":/usr/bin:/bin");
  const std::string missing = " ni en la carpeta del simulador (" + OwnFolder() + ") ni en PATH";
  const struct {
    const char* command;
    std::string failure;  // empty: the interpreter is left to run it
  } cases[] = {
      {"ejecutable", ""},
      {"sh", ""},
      {"no_ejecutable", "no se encuentra el programa no_ejecutable" + missing},
      {"carpeta", "no se encuentra el programa carpeta" + missing},
      {"orden_que_no_existe_7311",
       "no se encuentra el programa orden_que_no_existe_7311" + missing},
      {"AYUDA_que_no_existe", "no se encuentra el programa AYUDA_que_no_existe" + missing},
      // The interpreter's own commands and words, and anything more than a program's name.
      {"exit", ""},
      {"echo", ""},
      {"if", ""},
      {".", ""},
      {"", ""},
      {"orden_que_no_existe_7311 y algo", ""},
      {"orden_que_no_existe_7311;", ""},
      {"./orden_que_no_existe_7311", ""},
      {"$ORDEN", ""},
      {"A=1", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const display::Status found = sys::FindCommand(c.command);
    EXPECT_EQ(found ? std::string() : found.failure().message, c.failure);
  }
  fs::remove_all(folder);
}

TEST(ChildProcess, FindCommandLooksInTheProgramsFolderAndNamesTheSystemsPathWithoutPath) {
  // This test's own program is in its folder, whatever PATH says.
  const std::string own = fs::path(fs::canonical("/proc/self/exe")).filename().string();
  {
    const WithPath path("/nowhere");
    EXPECT_TRUE(sys::FindCommand(own).ok());
  }
  const char* before = std::getenv("PATH");
  const std::string saved = before != nullptr ? before : "";
  unsetenv("PATH");
  const display::Status found = sys::FindCommand("orden_que_no_existe_7311");
  setenv("PATH", saved.c_str(), 1);
  ASSERT_FALSE(found.ok());
  const std::string& message = found.failure().message;
  EXPECT_EQ(message.rfind("no se encuentra el programa orden_que_no_existe_7311 ni en la carpeta "
                          "del simulador (" +
                              OwnFolder() + ") ni en la ruta del sistema (",
                          0),
            0u)
      << message;
}

// What a crash handler calls: the child and what it started, gone at once, even what ignores a
// hang-up.
TEST(ChildProcess, KillNowEndsTheChildAndWhatItStarted) {
  const std::string file = testing::TempDir() + "kill_now_" + std::to_string(getpid());
  fs::remove(file);
  const display::Result<pid_t> child =
      sys::StartShell("trap '' HUP; sleep 60 & first=$!; sleep 60 & echo $first $! > " + file +
                          ".part && mv " + file + ".part " + file + "; wait",
                      {});
  ASSERT_TRUE(child.ok());
  for (int i = 0; i < 500 && !fs::exists(file); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_t first = 0, second = 0;
  std::ifstream pids(file);
  ASSERT_TRUE(pids >> first >> second);
  sys::KillNow(*child);
  sys::WaitForChild(*child);
  for (const pid_t started : {first, second}) {
    EXPECT_TRUE(testing_support::ProcessEndsSoon(started))
        << "process " << started << " still runs";
  }
  fs::remove(file);
}

}  // namespace
