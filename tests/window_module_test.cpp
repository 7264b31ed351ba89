// The window as a module the program loads only when the window is chosen: a headless run maps
// none of the desktop's libraries, and a module that is missing or cannot be loaded is told
// clearly, the default choice going on without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
  // it, where the program looks for it, without the module there.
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

// The window's module missing, unloadable for a library it needs, not a module at all, or of
// another version of the program: --window fails with the reason, and the default choice takes
// what it would without a display.
TEST_F(WindowModuleTest, AModuleThatCannotBeHadIsToldAndTheDefaultGoesOnWithout) {
  const fs::path program = CopyProgram();
  const std::string module = module_.string();
  const std::string cannot_load =
      "osciloscopio: no se puede abrir una ventana: no se puede cargar el m\u00f3dulo de la "
      "ventana " +
      module + ": ";
  // The real module with the name of the SDL2 library it needs changed to one that no system has.
  std::string renamed = ReadFile(OSC_WINDOW_MODULE_FILE);
  const std::string needed = "libSDL2-2.0.so.0";
  const std::size_t at = renamed.find(needed);
  ASSERT_NE(at, std::string::npos);
  renamed.replace(at, needed.size(), "libSDL2-9.9.so.9");
  const struct {
    const char* name;
    std::string content;  // of the module's file; empty: no file
    std::string told;
  } cases[] = {
      {"missing", "",
       "osciloscopio: no se puede abrir una ventana: no se encuentra el m\u00f3dulo de la "
       "ventana " +
           module + ": no existe ese archivo o carpeta\n"},
      {"a library missing", renamed,
       cannot_load + "falta la biblioteca libSDL2-9.9.so.9 que necesita\n"},
      {"not a module", "no soy un m\u00f3dulo\n",
       cannot_load + "no es un m\u00f3dulo que el sistema pueda cargar\n"},
      {"another version", ReadFile(OSC_OTHER_VERSION_MODULE),
       cannot_load + "no es de esta versi\u00f3n del programa\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(module_);
    if (!c.content.empty()) std::ofstream(module_, std::ios::binary) << c.content;
    const auto chosen = RunWithDisplay(program.string(), {"--window"});
    EXPECT_EQ(chosen.status, 1);
    EXPECT_EQ(chosen.err, c.told);
    // No terminal either (the standard input is /dev/null): as without a display.
    const auto by_default = RunWithDisplay(program.string(), {});
    EXPECT_EQ(by_default.status, 1);
    EXPECT_EQ(by_default.err, "osciloscopio: no hay pantalla ni terminal: use --headless\n");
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
