// The built programs run as a careless user or a faulty machine runs them: every bad input and
// every hostile environment ends with one clear Spanish message, the documented exit status, and
// no file lost or half-written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>  // environ: the C++ compilers define _GNU_SOURCE, under which glibc declares it

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "display/image/picture.h"
#include "display/input/key_script.h"
#include "system/png_file.h"
#include "tests/support/same_picture.h"
#include "tests/support/testing.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Finished;
using testing_support::ReadFile;

// What a row needs of the machine; a row whose need is not met is skipped, and says why.
enum class Need {
  kNothing,
  kSpanishLocale,  // a locale of a language, made here with localedef
  kMount,          // a tiny file system of its own to fill: root, and mount(2) allowed
  kTerminal,       // script(1), to run the program on a terminal
};

// What must be on disk after a row's command, by path in the row's folder.
struct OnDisk {
  std::string path;
  // "absent"; "unchanged" (as the set-up left it); "text:" and the exact content;
  // "png WxH" (a whole picture of that size); "same as OTHER" (the same bytes as OTHER).
  std::string state;
};

struct Row {
  std::string setup;    // shell lines run first, in the row's folder
  std::string command;  // run by sh there: $OSC is the simulator, $AYUDA the help program
  int status;
  std::string message;  // a piece of the standard error; empty: it must be empty
  std::vector<OnDisk> disk = {};
  Need need = Need::kNothing;
  std::string cleanup = {};  // shell lines run after the checks
};

// A script that takes the instrument a while: entries and steps, over several lines.
const std::string kScript = "F2500<Enter>\nT12<Enter>\n<Up><Up><Left>";

// A script of 80,080 bytes, s.txt, that starts with twenty F1, whose help writes its text to the
// standard error. A row makes a pipe, err, to be that standard error, runs the simulator on the
// script in the background and waits for the help's first byte: the script has been checked
// then, and the session cannot go past the help, whose text is more than the pipe holds, until
// the rest of it is read. The row's lines between kWhileItRuns and kAfterItRan change the script
// meanwhile.
const std::string kLongScript =
    "{ i=0; while [ $i -lt 20 ]; do printf '<F1>'; i=$((i+1)); done;"
    " i=0; while [ $i -lt 8000 ]; do printf 'xy<Home>z\\n'; i=$((i+1)); done; } > s.txt";
const std::string kWhileItRuns =
    "mkfifo err; { $OSC --headless --keys-file s.txt --screenshot p.png 2>err; echo $? > status; } "
    "&"
    " { head -c 1 >/dev/null; ";
const std::string kAfterItRan =
    " 2>/dev/null; cat > help.txt; } < err; wait; grep '^osciloscopio:' help.txt >&2;"
    " exit $(cat status)";

class BadEnvironment : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A folder of this process's own: CTest runs the tests of this file side by side.
    root_ = testing::TempDir() + "bad_environment_test_" + std::to_string(getpid()) + "/";
    fs::remove_all(root_);
    fs::create_directories(root_ + "locales");
    // glibc's Spanish words for the system's errors, in a locale made for the test.
    const std::string make_locale =
        "localedef -i es_ES -f UTF-8 '" + root_ + "locales/es_ES.UTF-8' >/dev/null 2>&1";
    has_locale_ = std::system(make_locale.c_str()) == 0 &&
                  fs::exists("/usr/share/locale/es/LC_MESSAGES/libc.mo");
    // A picture of another session to find intact afterwards.
    good_picture_ = root_ + "good.png";
    const Finished made = testing_support::RunProgramFile(
        OSC_BINARY, {"--headless", "--keys", "T50<Enter><Down>", "--screenshot", good_picture_},
        root_ + "good");
    ASSERT_EQ(made.status, 0) << made.err;
    setenv("OSC", OSC_BINARY, 1);
    setenv("AYUDA", OSC_HELP_BINARY, 1);
    setenv("GOOD", good_picture_.c_str(), 1);
    setenv("LOCALES", (root_ + "locales").c_str(), 1);
  }

  static void TearDownTestSuite() { fs::remove_all(root_); }

  // Why a row cannot run here; empty when it can.
  static std::string Unmet(Need need) {
    switch (need) {
      case Need::kNothing:
        return "";
      case Need::kSpanishLocale:
        return has_locale_ ? "" : "no Spanish locale can be made here (localedef, libc.mo)";
      case Need::kMount: {
        if (geteuid() != 0) return "only root may mount the tiny file system";
        const std::string probe = root_ + "probe";
        fs::create_directories(probe);
        const bool mounted = mount("tmpfs", probe.c_str(), "tmpfs", 0, "size=16k") == 0;
        if (mounted) umount(probe.c_str());
        return mounted ? "" : "mount(2) is not allowed here";
      }
      case Need::kTerminal:
        return std::system("command -v script >/dev/null") == 0 ? "" : "script(1) is missing";
    }
    return "";
  }

  static std::string root_, good_picture_;
  static bool has_locale_;
};

std::string BadEnvironment::root_, BadEnvironment::good_picture_;
bool BadEnvironment::has_locale_ = false;

Finished Shell(const std::string& folder, const std::string& lines, const std::string& files) {
  setenv("ROW", folder.c_str(), 1);
  return testing_support::RunProgramFile("/bin/sh", {"-c", "cd \"$ROW\" && " + lines}, files);
}

// The files of a folder with their contents.
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path().string());
    }
  }
  return files;
}

void CheckOnDisk(const std::string& folder, const OnDisk& expected,
                 const std::map<std::string, std::string>& before) {
  SCOPED_TRACE(expected.path + ": " + expected.state);
  const std::string path = folder + expected.path;
  const std::string& state = expected.state;
  if (state == "absent") {
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
  } else if (state == "unchanged") {
    ASSERT_TRUE(before.count(expected.path));
    EXPECT_EQ(ReadFile(path), before.at(expected.path));
  } else if (state.starts_with("text:")) {
    EXPECT_EQ(ReadFile(path), state.substr(5));
  } else if (state.starts_with("same as ")) {
    EXPECT_EQ(ReadFile(path), ReadFile(folder + state.substr(8)));
    EXPECT_FALSE(ReadFile(path).empty());
  } else {
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(state.c_str(), "png %dx%d", &width, &height), 2);
    const display::Result<display::IndexedImage> picture = sys::ReadPng(path);
    ASSERT_TRUE(picture) << picture.failure().message;
    EXPECT_EQ(picture->width, width);
    EXPECT_EQ(picture->height, height);
    // Nothing after the picture's last chunk.
    const std::string bytes = ReadFile(path);
    EXPECT_TRUE(bytes.ends_with(std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12)));
  }
}

TEST_F(BadEnvironment, EachEndsWithItsStatusAMessageAndTheFilesAsTheyShouldBe) {
  const std::string script = "printf 'F500<Enter>\\n' > s.txt; ";
  const std::string bad_script = "printf 'F500<Enter>\\nT2<Entre>\\n' > bad.txt; ";
  const std::string old_picture = "cp \"$GOOD\" old.png; ";
  const std::string old_record = "printf 'OLD<Enter>\\n' > rec.txt; ";
  const std::string keys = " --keys '" + kScript + "'";
  const std::string no_folder = ": no existe ese archivo o carpeta";
  const std::string target = "mkdir other && printf 'T' > other/t.txt && ln -s other/t.txt s.png; ";
  // 255 bytes, the longest name of a file: the final picture's, then a numbered one's.
  const std::string longest = std::string(251, 'a') + ".png";
  const std::string longest_numbered = std::string(249, 'b') + ".png";
  const std::string too_long_numbered = std::string(250, 'd') + ".png";
  const Row rows[] = {
      // Key scripts of any length: endless or random input, a name without end, a bad script.
      {"", "$OSC --headless --keys-file /dev/zero", 2,
       "osciloscopio: /dev/zero, byte 1: el car\u00e1cter de control U+0000"},
      {"", "$OSC --headless --keys-file /dev/urandom", 2, "osciloscopio: /dev/urandom, "},
      {"", "yes a | $OSC --headless --keys-file /dev/stdin", 2,
       "osciloscopio: /dev/stdin: el guion pasa de 64 MiB"},
      {"{ printf '<'; head -c 10000000 /dev/zero | tr '\\0' a; printf '>'; } > long.txt",
       "$OSC --headless --keys-file long.txt", 2,
       "long.txt, byte 1: nombre de tecla desconocido: <aaaaaaaaaaaaaaaa\u2026;"},
      {bad_script + old_picture,
       "$OSC --headless --keys-file bad.txt --screenshot old.png",
       2,
       "bad.txt, l\u00ednea 2, columna 3 (byte 15): nombre de tecla desconocido: <Entre>",
       {{"old.png", "unchanged"}}},
      {"", "printf 'ab<Nope>' | $OSC --headless --keys-file /dev/stdin", 2,
       "/dev/stdin, byte 3: nombre de tecla desconocido: <Nope>"},
      {"",
       "printf '" + kScript +
           "' | $OSC --headless --keys-file /dev/stdin --screenshot p.png"
           " && $OSC --headless" +
           keys + " --screenshot q.png",
       0,
       "",
       {{"p.png", "same as q.png"}}},
      // Pictures: the folder checked before the session, which never starts without it.
      {"", "$OSC --headless --screenshot ''", 2,
       "la opci\u00f3n --screenshot necesita el nombre de un archivo"},
      {old_record,
       "$OSC --headless" + keys + " --screenshot nodir/x.png --record rec.txt",
       1,
       "osciloscopio: no se puede escribir la imagen nodir/x.png" + no_folder,
       {{"rec.txt", "unchanged"}}},
      {script, "$OSC --headless --screenshot s.txt/x.png", 1,
       "la imagen s.txt/x.png: una parte de la ruta no es una carpeta"},
      {"mkdir sub", "$OSC --headless --screenshot sub", 1, "la imagen sub: es una carpeta"},
      {"", "$OSC --headless" + keys + " --screenshot /dev/full", 1,
       "la imagen /dev/full: no queda espacio en el disco"},
      // A disk that fills up while the picture is written: the old one stays whole.
      {old_picture,
       "trap '' XFSZ; ulimit -f 4; $OSC --headless" + keys + " --scale 4 --screenshot old.png",
       1,
       "la imagen old.png: el archivo es demasiado grande",
       {{"old.png", "unchanged"}}},
      {"mkdir full && mount -t tmpfs -o size=64k tmpfs full && cp \"$GOOD\" full/old.png && "
       "(head -c 1000000 /dev/zero > full/filler || true)",
       "$OSC --headless" + keys + " --screenshot full/old.png",
       1,
       "la imagen full/old.png: no queda espacio en el disco",
       {{"full/old.png", "same as ../good.png"}},
       Need::kMount,
       "umount full"},
      // Messages before the terminal is taken, in the user's language; numbers as always.
      {old_record,
       "$OSC --terminal --record rec.txt",
       1,
       "la entrada y la salida est\u00e1ndar han de ser un terminal",
       {{"rec.txt", "unchanged"}}},
      {"",
       "LOCPATH=$LOCALES LC_ALL=es_ES.UTF-8 $OSC --headless --record nodir/r",
       1,
       "no se puede escribir el guion nodir/r: No existe el fichero o el directorio",
       {},
       Need::kSpanishLocale},
      {"",
       "LOCPATH=$LOCALES LC_ALL=es_ES.UTF-8 $OSC --headless --keys 'F1.5<Enter>T2.5<Enter>'"
       " --screenshot es.png && $OSC --headless --keys 'F1.5<Enter>T2.5<Enter>' --screenshot c.png",
       0,
       "",
       {{"es.png", "same as c.png"}},
       Need::kSpanishLocale},
      // Write errors of the standard output are failures.
      {"", "$OSC --headless --keys 'a<Esc>' >/dev/full", 1,
       "no se puede escribir la nota de despedida en la salida est\u00e1ndar: no queda espacio"},
      {old_record,
       "$OSC --headless --keys 'a<Esc>' --record rec.txt >&-",
       1,
       "la nota de despedida en la salida est\u00e1ndar: est\u00e1 cerrada",
       {{"rec.txt", "text:a<Esc>"}}},
      {"", "$OSC --help >/dev/full", 1, "no se puede escribir la ayuda en la salida est\u00e1ndar"},
      {"", "$OSC --version >/dev/full", 1, "no se puede escribir la versi\u00f3n"},
      {"", "$AYUDA >/dev/full", 1, "AYUDA: no se puede escribir la ayuda"},
      // Every key is recorded by a name that replays it.
      {"",
       "$OSC --headless --keys '<Alt-X><Ctrl-Q><Scan-15>a<Enter>' --record r.txt",
       0,
       "",
       {{"r.txt", "text:<Alt-X><Ctrl-Q><Scan-15>a<Enter>\n"}}},
      // An output that is an input, or the other output, is refused and nothing is touched.
      {script,
       "$OSC --headless --keys-file s.txt --record s.txt",
       2,
       "--record s.txt es el mismo archivo que --keys-file s.txt",
       {{"s.txt", "unchanged"}}},
      {script,
       "$OSC --headless --keys-file s.txt --screenshot ./s.txt",
       2,
       "--screenshot ./s.txt es el mismo archivo que --keys-file s.txt",
       {{"s.txt", "unchanged"}}},
      {script + "ln s.txt h.txt",
       "$OSC --headless --keys-file s.txt --record h.txt",
       2,
       "--record h.txt es el mismo archivo que --keys-file s.txt",
       {{"s.txt", "unchanged"}}},
      {"",
       "$OSC --headless --screenshot new.png --record ./new.png",
       2,
       "--record ./new.png es el mismo archivo que --screenshot new.png",
       {{"new.png", "absent"}}},
      // The picture to the standard output, and nothing else there.
      {"",
       "$OSC --headless --keys 'a<Esc>' --screenshot - > out.png",
       0,
       "",
       {{"out.png", "png 640x400"}, {"-", "absent"}}},
      {"",
       "$OSC --headless --keys 'a<Esc>' --screenshot /dev/stdout | cat > out.png",
       0,
       "",
       {{"out.png", "png 640x400"}}},
      {"",
       "script -qec '$OSC --headless --screenshot -' /dev/null >&2",
       2,
       "--screenshot - no escribe la imagen en un terminal",
       {},
       Need::kTerminal},
      // Each option once; --fullscreen needs a window; --scale sizes the picture.
      {"", "$OSC --headless --keys a --keys b", 2, "la opci\u00f3n --keys est\u00e1 repetida"},
      {"",
       "$OSC --headless --screenshot a.png --screenshot b.png",
       2,
       "la opci\u00f3n --screenshot est\u00e1 repetida",
       {{"a.png", "absent"}, {"b.png", "absent"}}},
      {"", "$OSC --headless --headless", 2, "la opci\u00f3n --headless est\u00e1 repetida"},
      {"", "$OSC --headless --scale 2 --scale 3", 2, "la opci\u00f3n --scale est\u00e1 repetida"},
      {"", "$OSC --fullscreen --headless", 2, "--fullscreen no vale con --headless"},
      {"",
       "$OSC --headless" + keys + " --scale 2 --screenshot big.png",
       0,
       "",
       {{"big.png", "png 1280x960"}}},
      // A file that cannot be written is the I/O status, for --record as for --screenshot.
      {"", "$OSC --headless --record nodir/r", 1, "el guion nodir/r" + no_folder},
      {"", "$OSC --headless --keys abc --record /dev/full", 1,
       "el guion /dev/full: no queda espacio en el disco"},
      // No output through a link or onto another file of the command, the pictures of <Foto>
      // included; names as long as the file system takes, and none longer, found before the start.
      {target,
       "$OSC --headless --keys '<Foto>' --screenshot s.png",
       2,
       "osciloscopio: --screenshot s.png es un enlace simb\u00f3lico",
       {{"other/t.txt", "unchanged"}, {"s-1.png", "absent"}}},
      {target + "ln -s other/t.txt r.txt",
       "$OSC --headless --keys abc --record r.txt",
       2,
       "--record r.txt es un enlace simb\u00f3lico",
       {{"other/t.txt", "unchanged"}}},
      {"mkdir other && ln -s other/none.txt r.txt",
       "$OSC --headless --keys abc --record r.txt",
       2,
       "--record r.txt es un enlace simb\u00f3lico",
       {{"other/none.txt", "absent"}}},
      {target + "ln -s other/t.txt c-2.png",
       "$OSC --headless --keys '<Foto>a<Foto>' --screenshot c.png",
       2,
       "--screenshot c.png guarda la <Foto> 2 en c-2.png, que es un enlace simb\u00f3lico",
       {{"other/t.txt", "unchanged"}, {"c-1.png", "absent"}, {"c.png", "absent"}}},
      {"printf 'a<Foto>' > s-1.png",
       "$OSC --headless --keys-file s-1.png --screenshot s.png",
       2,
       "--screenshot s.png guarda la <Foto> 1 en s-1.png, que es el mismo archivo que "
       "--keys-file s-1.png: elija otro",
       {{"s-1.png", "unchanged"}, {"s.png", "absent"}}},
      {"mkdir d && ln -s d e && printf '<Foto>' > k.txt && ln k.txt d/h-1.png",
       "$OSC --headless --keys-file k.txt --screenshot e/h.png",
       2,
       "--screenshot e/h.png guarda la <Foto> 1 en e/h-1.png, que es el mismo archivo que "
       "--keys-file k.txt",
       {{"k.txt", "unchanged"}}},
      {"",
       "$OSC --headless --keys '<Foto>' --screenshot q.png --record q-1.png",
       2,
       "--screenshot q.png guarda la <Foto> 1 en q-1.png, que es el mismo archivo que "
       "--record q-1.png",
       {{"q-1.png", "absent"}, {"q.png", "absent"}}},
      {"mkdir d && cp \"$GOOD\" r-1.png",
       "$OSC --headless --keys '<Foto>' --screenshot r.png --record d/../r-1.png",
       2,
       "que es el mismo archivo que --record d/../r-1.png",
       {{"r-1.png", "unchanged"}, {"r.png", "absent"}}},
      {"",
       "$OSC --headless --keys 'T5<Enter>' --screenshot " + longest +
           " && $OSC --headless"
           " --keys '<Foto>' --screenshot " +
           longest_numbered,
       0,
       "",
       {{longest, "png 640x480"},
        {longest_numbered, "png 640x480"},
        {longest_numbered.substr(0, 249) + "-1.png", "png 640x480"}}},
      {old_record,
       "$OSC --headless --keys '<Foto>a' --screenshot " + too_long_numbered + " --record rec.txt",
       1,
       "la imagen " + too_long_numbered.substr(0, 250) + "-1.png: el nombre es demasiado largo",
       {{"rec.txt", "unchanged"}, {too_long_numbered, "absent"}}},
      // "-" is the standard input of --keys-file and the standard output of --record; a headless
      // help that cannot write is a failure; a script file changed while it runs stops it there.
      {"",
       "printf 'F500<Enter>' | $OSC --headless --keys-file - --screenshot p.png"
       " && $OSC --headless --keys 'F500<Enter>' --screenshot q.png",
       0,
       "",
       {{"p.png", "same as q.png"}, {"-", "absent"}}},
      {"", "printf 'ab<Nope>' | $OSC --headless --keys-file -", 2,
       "osciloscopio: la entrada est\u00e1ndar, byte 3: nombre de tecla desconocido: <Nope>"},
      {"",
       "$OSC --headless --keys 'a<Esc>' --record - > out.txt",
       0,
       "",
       {{"out.txt", "text:a<Esc>"}, {"-", "absent"}}},
      {"", "$OSC --headless --keys a --record - --screenshot -", 2,
       "--record - y --screenshot - no pueden escribir los dos en la salida est\u00e1ndar"},
      {"", "$OSC --headless --keys a --record - >&-", 1,
       "no se puede escribir el guion en la salida est\u00e1ndar: est\u00e1 cerrada"},
      {"", "$OSC --headless --keys '<F1>' 2>/dev/full", 1, ""},
      {kLongScript,
       kWhileItRuns + "printf 'T3<Enter>' > s.txt" + kAfterItRan,
       2,
       "osciloscopio: el guion s.txt ha cambiado mientras se tecleaba",
       {{"p.png", "absent"}}},
      {kLongScript,
       kWhileItRuns + "printf 'T3<Enter>\\n' | dd of=s.txt bs=1 seek=70000 conv=notrunc" +
           kAfterItRan,
       2,
       "osciloscopio: el guion s.txt ha cambiado mientras se tecleaba",
       {{"p.png", "absent"}}},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.command);
    if (const std::string unmet = Unmet(row.need); !unmet.empty()) {
      std::printf("[  SKIPPED ] %s: %s\n", row.command.c_str(), unmet.c_str());
      continue;
    }
    const std::string folder = root_ + "row" + std::to_string(i) + "/";
    fs::create_directories(folder);
    const std::string files = root_ + "row" + std::to_string(i);
    if (!row.setup.empty()) {
      const Finished set_up = Shell(folder, row.setup, files + "_setup");
      ASSERT_EQ(set_up.status, 0) << set_up.err;
    }
    const std::map<std::string, std::string> before = Contents(folder);
    const Finished run = Shell(folder, row.command, files);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, row.status) << run.err;
    if (row.message.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    }
    // A few short lines, never the script or libpng's own words.
    EXPECT_LT(run.err.size(), 1500u);
    EXPECT_EQ(run.err.find("libpng"), std::string::npos) << run.err;
    for (const OnDisk& expected : row.disk) CheckOnDisk(folder, expected, before);
    // Nothing half-written is left behind under another name.
    for (const auto& [name, content] : Contents(folder)) {
      EXPECT_FALSE(fs::path(name).filename().string().starts_with(".")) << name;
    }
    if (!row.cleanup.empty()) Shell(folder, row.cleanup, files + "_cleanup");
  }
}

// The strings' characters, ended by a null pointer, as execve takes its arguments and variables.
std::vector<char*> NullEnded(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// This process's environment with the leak checker of a sanitizer build off: it refuses to run
// under a tracer, and fails the run.
std::vector<std::string> EnvironmentWithoutLeakChecker() {
  std::vector<std::string> variables;
  std::string sanitizer = "ASAN_OPTIONS=";
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view text(*variable);
    if (text.starts_with(sanitizer)) {
      sanitizer = std::string(text) + ":";
    } else {
      variables.emplace_back(text);
    }
  }
  variables.push_back(sanitizer + "detect_leaks=0");
  return variables;
}

// Lets the traced process `pid` run to its end, stopping it at its exit to read from /proc the
// most memory it held at once (VmHWM), in KiB, -1 when it did not stop there. `status` is its exit
// status.
long TracePeakMemory(pid_t pid, int& status) {
  int stopped = 0;
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  long peak = -1;
  for (;;) {
    waitpid(pid, &stopped, 0);
    if (WIFEXITED(stopped) || WIFSIGNALED(stopped)) break;
    int signal_number = WSTOPSIG(stopped);
    if (stopped >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      std::ifstream status_file("/proc/" + std::to_string(pid) + "/status");
      for (std::string line; std::getline(status_file, line);) {
        if (line.starts_with("VmHWM:")) peak = std::atol(line.c_str() + 6);
      }
      signal_number = 0;
    }
    ptrace(PTRACE_CONT, pid, nullptr, signal_number);
  }
  status = WIFEXITED(stopped) ? WEXITSTATUS(stopped) : -1;
  return peak;
}

// Runs the simulator to its end and stops it there for a moment (the exit stop of ptrace) to read
// from /proc the most memory it held at once, its peak resident set (VmHWM), in KiB: -1 when the
// run cannot be traced here. `status` is its exit status.
long PeakMemoryAtTheEnd(std::vector<std::string> args, int& status) {
  args.insert(args.begin(), OSC_BINARY);
  const std::vector<char*> argv = NullEnded(args);
  std::vector<std::string> variables = EnvironmentWithoutLeakChecker();
  const std::vector<char*> envp = NullEnded(variables);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    for (const int fd : {0, 1, 2}) dup2(null, fd);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execve(OSC_BINARY, argv.data(), envp.data());
    _exit(127);
  }
  int stopped = 0;
  // Stopped at the exec, then at the exit.
  if (pid < 0 || waitpid(pid, &stopped, 0) != pid) return -1;
  if (!WIFSTOPPED(stopped)) {
    status = WIFEXITED(stopped) ? WEXITSTATUS(stopped) : -1;
    return -1;
  }
  return TracePeakMemory(pid, status);
}

// The memory of a run does not grow with the length of its script.
TEST_F(BadEnvironment, AMillionKeysCostNoMoreMemoryThanNone) {
  const std::string empty = root_ + "empty.txt", million = root_ + "million.txt";
  std::ofstream(empty).flush();
  {
    std::ofstream out(million);
    // Keys the instrument reads and passes over, four to a line: 1,000,000 keys.
    for (int i = 0; i < 250000; ++i) out << "xy<Home>z\n";
  }
  // A sanitizer build keeps what is freed aside for a while to catch its later use, so its peak
  // memory grows with the keys read and measures nothing of the program's own.
  if (testing_support::kSanitized) GTEST_SKIP() << "a sanitizer build's memory is the sanitizer's";
  int status = -1;
  const long none = PeakMemoryAtTheEnd({"--headless", "--keys-file", empty}, status);
  if (none < 0) GTEST_SKIP() << "the run cannot be traced here (ptrace), status " << status;
  EXPECT_EQ(status, 0);
  const long many = PeakMemoryAtTheEnd({"--headless", "--keys-file", million}, status);
  EXPECT_EQ(status, 0);
  std::printf("peak memory: %ld KiB without keys, %ld KiB with 1,000,000\n", none, many);
  EXPECT_GT(none, 0);
  EXPECT_LT(many - none, 2048);
}

// Starts the simulator writing `picture` without waiting for it.
pid_t Start(const std::vector<std::string>& args) {
  std::vector<std::string> all = {OSC_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  const std::vector<char*> argv = NullEnded(all);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int started = posix_spawn(&pid, OSC_BINARY, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return started == 0 ? pid : -1;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// A picture file, whatever ends the program writing it and whenever, and however many write it at
// once, is one whole picture: the older one or a new one. Every file left in the folder is whole.
TEST_F(BadEnvironment, AKilledOrRacingScreenshotLeavesAWholePicture) {
  const std::string folder = root_ + "killed/";
  fs::create_directories(folder);
  const std::string picture = folder + "screen.png";
  const display::Result<display::IndexedImage> old_picture = sys::ReadPng(good_picture_);
  ASSERT_TRUE(old_picture);
  // The picture of the session that is killed, from a run left to end.
  const std::vector<std::string> session = {"--headless", "--keys", "T12<Enter>", "--screenshot",
                                            picture};
  ASSERT_EQ(testing_support::RunProgramFile(OSC_BINARY, session, root_ + "whole").status, 0);
  const display::Result<display::IndexedImage> new_picture = sys::ReadPng(picture);
  ASSERT_TRUE(new_picture);
  ASSERT_FALSE(testing_support::SamePicture(*old_picture, *new_picture));
  // How long a run takes here, to kill the next ones anywhere in it, most often near its end
  // where the picture is written: a measure, not a check.
  const auto begun = std::chrono::steady_clock::now();
  Wait(Start(session));
  const auto run_time = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - begun);

  const auto whole = [&](const std::string& path) {
    const display::Result<display::IndexedImage> read = sys::ReadPng(path);
    if (!read) return read.failure().message;
    if (testing_support::SamePicture(*read, *old_picture) ||
        testing_support::SamePicture(*read, *new_picture)) {
      return std::string();
    }
    return path + " is another picture";
  };
  std::mt19937 random(20240611);
  constexpr int kAttempts = 200;
  int killed_before_the_end = 0, left_over = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    fs::copy_file(good_picture_, picture, fs::copy_options::overwrite_existing);
    const pid_t pid = Start(session);
    ASSERT_GT(pid, 0);
    const long from = attempt % 3 == 0 ? 0 : run_time.count() / 2;
    std::this_thread::sleep_for(
        std::chrono::microseconds(from + random() % (run_time.count() * 6 / 5 - from + 1)));
    kill(pid, attempt % 2 == 0 ? SIGKILL : SIGTERM);
    const int status = Wait(pid);
    killed_before_the_end += WIFSIGNALED(status);
    ASSERT_EQ(whole(picture), "") << "attempt " << attempt;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path() == picture) continue;
      ++left_over;
      ASSERT_EQ(whole(entry.path().string()), "") << "attempt " << attempt;
      fs::remove(entry.path());
    }
  }
  std::printf(
      "%d of %d runs killed before their end; %d whole pictures left under a hidden "
      "name\n",
      killed_before_the_end, kAttempts, left_over);
  EXPECT_GT(killed_before_the_end, 0);

  // Two runs writing the same name at once: both succeed and one whole picture remains.
  const std::vector<std::string> other = {"--headless", "--keys", "T50<Enter><Down>",
                                          "--screenshot", picture};
  for (int attempt = 0; attempt < 30; ++attempt) {
    fs::remove(picture);
    const pid_t first = Start(session), second = Start(other);
    const int first_status = Wait(first), second_status = Wait(second);
    ASSERT_TRUE(WIFEXITED(first_status) && WEXITSTATUS(first_status) == 0);
    ASSERT_TRUE(WIFEXITED(second_status) && WEXITSTATUS(second_status) == 0);
    ASSERT_EQ(whole(picture), "") << "attempt " << attempt;
    ASSERT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  }
}

// Runs the simulator under ptrace and, once a linkat(2) of it has given a file a name, sends it
// SIGTERM, as the user's kill would come at that very moment; the signal is let through when it
// arrives. Whether a name was given and the signal sent, and how the run ended (waitpid's status),
// -1 when it cannot be traced here.
int TermAtTheFirstLink(std::vector<std::string> args, bool& sent) {
  args.insert(args.begin(), OSC_BINARY);
  const std::vector<char*> argv = NullEnded(args);
  std::vector<std::string> variables = EnvironmentWithoutLeakChecker();
  const std::vector<char*> envp = NullEnded(variables);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    for (const int fd : {0, 1, 2}) dup2(null, fd);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execve(OSC_BINARY, argv.data(), envp.data());
    _exit(127);
  }
  int stopped = 0;
  if (pid < 0 || waitpid(pid, &stopped, 0) != pid || !WIFSTOPPED(stopped)) return -1;
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  sent = false;
  std::uint64_t entered = 0;
  int deliver = 0;
  for (;;) {
    ptrace(PTRACE_SYSCALL, pid, nullptr, deliver);
    waitpid(pid, &stopped, 0);
    if (WIFEXITED(stopped) || WIFSIGNALED(stopped)) return stopped;
    deliver = 0;
    if (WSTOPSIG(stopped) != (SIGTRAP | 0x80)) {
      deliver = WSTOPSIG(stopped);
      continue;
    }
    __ptrace_syscall_info info{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0) continue;
    if (info.op == PTRACE_SYSCALL_INFO_ENTRY) entered = info.entry.nr;
    if (info.op == PTRACE_SYSCALL_INFO_EXIT && !sent && info.exit.rval == 0 &&
        entered == SYS_linkat) {
      kill(pid, SIGTERM);
      sent = true;
    }
  }
}

// A signal that comes while the new picture has a hidden name, between the link that gives it
// that name and the rename that gives it its own, ends the program only once the picture has its
// own: nothing is left under the hidden one.
TEST_F(BadEnvironment, ASignalWhileThePictureHasAHiddenNameLeavesNothingThere) {
  const std::string folder = root_ + "hidden/";
  fs::create_directories(folder);
  const std::string picture = folder + "screen.png";
  fs::copy_file(good_picture_, picture);
  bool sent = false;
  const int ended =
      TermAtTheFirstLink({"--headless", "--keys", "T12<Enter>", "--screenshot", picture}, sent);
  if (ended == -1) GTEST_SKIP() << "the run cannot be traced here (ptrace)";
  if (!sent) GTEST_SKIP() << "no file was linked: a file system without files that have no name";
  EXPECT_TRUE(WIFSIGNALED(ended) && WTERMSIG(ended) == SIGTERM) << ended;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"screen.png"});
  const display::Result<display::IndexedImage> written = sys::ReadPng(picture);
  ASSERT_TRUE(written) << written.failure().message;
  const display::Result<display::IndexedImage> older = sys::ReadPng(good_picture_);
  ASSERT_TRUE(older);
  EXPECT_FALSE(testing_support::SamePicture(*written, *older));
}

// A recording, whenever the program is killed, is the older one whole, or the keys the session
// read up to then: a part of its script from its start, ending at a key.
TEST_F(BadEnvironment, AKilledRecordingKeepsEveryKeyOrTheOlderOne) {
  const std::string folder = root_ + "recorded/";
  fs::create_directories(folder);
  const std::string record = folder + "keys.txt", script = folder + "script.txt";
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "F" + std::to_string(100 + i) + "<Enter>\n<Up>x";
  std::ofstream(script) << text;
  const auto keys = display::ParseKeyScript(text);
  ASSERT_TRUE(keys);
  const std::string older = "OLD<Enter>\n";
  const std::vector<std::string> session = {"--headless", "--keys-file", script, "--record",
                                            record};
  std::mt19937 random(20240612);
  int partial = 0, older_kept = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ofstream(record) << older;
    const pid_t pid = Start(session);
    ASSERT_GT(pid, 0);
    // A quarter of the kills come before the session is under way.
    std::this_thread::sleep_for(
        std::chrono::microseconds(random() % (attempt % 4 == 0 ? 3000 : 40000)));
    kill(pid, SIGKILL);
    Wait(pid);
    const std::string recorded = ReadFile(record);
    if (recorded == older) {
      ++older_kept;
      continue;
    }
    // Never an empty file in place of the older one: the new one took its place with a key.
    const auto read = display::ParseKeyScript(recorded);
    ASSERT_TRUE(read) << "attempt " << attempt << ": " << read.failure().message;
    ASSERT_FALSE(read->empty()) << "attempt " << attempt;
    ASSERT_LE(read->size(), keys->size());
    ASSERT_TRUE(std::equal(read->begin(), read->end(), keys->begin())) << "attempt " << attempt;
    partial += read->size() < keys->size();
  }
  std::printf("of 100 killed runs, %d kept the older recording, %d left a part of the session\n",
              older_kept, partial);
}

}  // namespace
