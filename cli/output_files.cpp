/*
 * Checks the files named on the command line before a session writes to them, and then writes the
 * outputs: the standard output, a script's numbered pictures and the key recording. The checks
 * share NamedFiles, which pairs each path with an identity that SameFile can compare, and they
 * describe the file system as it is when they are called. KeepStandardDescriptors has to run
 * before any file is opened, and the flag it sets is what WriteStandardOutput relies on later.
 * ScriptPictures and Record keep their failures for the end instead of stopping the session.
 */
#include "cli/output_files.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/readouts.h"
#include "display/image/picture.h"
#include "system/png_file.h"

namespace cli {
namespace {

// Has to be remembered, because once /dev/null takes the descriptor's place nothing about it shows
// that it was closed.
bool g_standard_output_closed = false;

constexpr std::string_view kPictureExtension = ".png";

bool EndsWithPictureExtension(std::string_view name) {
  // Without this test the subtraction below would wrap for a name shorter than the extension.
  if (name.size() < kPictureExtension.size()) return false;
  const std::string_view end = name.substr(name.size() - kPictureExtension.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    const char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] - 'A' + 'a') : end[i];
    if (c != kPictureExtension[i]) return false;
  }
  return true;
}

// What tells two names of one file from the names of two: the device and inode of a file that
// exists, else the path once absolute and normal (links in the part that exists followed), as
// two names of a file yet to be made are the same.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::optional<std::filesystem::path> full;  // none when it cannot be made absolute
};

std::optional<std::filesystem::path> FullPath(const std::string& path) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(path, error);
  // Made absolute first, since weakly_canonical can leave a relative path relative when no part of
  // it exists.
  if (!error) full = std::filesystem::weakly_canonical(full, error);
  if (error) return std::nullopt;
  return full;
}

FileIdentity IdentityOf(const std::string& path) {
  struct stat info {};
  // stat follows links, so a link and its target get one identity. When it fails, as for a link
  // that leads nowhere, the path stands in.
  if (stat(path.c_str(), &info) == 0) return {true, info.st_dev, info.st_ino, std::nullopt};
  return {false, 0, 0, FullPath(path)};
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists || b.exists) {
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
  }
  // A path that could not be made absolute matches nothing, not even another such path.
  return a.full && b.full && *a.full == *b.full;
}

// A file named on the command line, by the option's row.
struct NamedFile {
  const OptionEntry* row;
  // Points into the Options given to NamedFiles, which must outlive the list.
  const std::string* path;
  FileIdentity identity;
};

// The inputs and outputs named, but the standard ones (-).
std::vector<NamedFile> NamedFiles(const Options& options) {
  std::vector<NamedFile> files;
  for (const OptionEntry& row : OptionTable()) {
    if (row.value != Value::kInputFile && row.value != Value::kOutputFile) continue;
    const std::optional<std::string>& path = options.*row.text;
    if (path && !(row.dash_is_standard && *path == "-")) {
      files.push_back({&row, &*path, IdentityOf(*path)});
    }
  }
  return files;
}

std::string Named(const NamedFile& file) { return std::string(file.row->name) + " " + *file.path; }

// Whether an output of that name would be written through a symbolic link: one that leads to a
// file, a folder or nothing. One that leads to a device or a pipe (/dev/stdout) is written as it
// stands, replacing nothing.
bool LinkToWriteThrough(const std::string& path, const struct stat& own) {
  // `own` comes from the caller's lstat and describes the link itself; this stat describes what it
  // leads to, and fails when that is nothing.
  struct stat led_to {};
  return S_ISLNK(own.st_mode) &&
         (stat(path.c_str(), &led_to) != 0 || S_ISREG(led_to.st_mode) || S_ISDIR(led_to.st_mode));
}

constexpr std::string_view kThroughALink =
    "un enlace simb\u00f3lico, y nada se escribe a trav\u00e9s de uno: d\u00e9 otro nombre";

}  // namespace

void KeepStandardDescriptors() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) g_standard_output_closed = true;
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // open takes the lowest free number, normally `fd` itself as the lower ones are filled by
    // then. In that case closing it would undo the work; otherwise it is copied into place and the
    // spare closed.
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

bool StandardOutputClosed() { return g_standard_output_closed; }

int StandardOutputColumns() {
  winsize size{};
  // The call fails when the output is a file or a pipe, and a terminal may report 0 columns.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

display::Status WriteStandardOutput(std::string_view text, std::string_view what) {
  const std::string failed =
      "no se puede escribir " + std::string(what) + " en la salida est\u00e1ndar: ";
  // Without this the text would go to /dev/null and the write would seem to succeed.
  if (g_standard_output_closed) return display::Failure{failed + "est\u00e1 cerrada"};
  if (const display::Status written = sys::WriteAll(STDOUT_FILENO, text); !written) {
    return display::Failure{failed + written.failure().message};
  }
  return display::Done{};
}

display::Status CheckDistinctFiles(const Options& options) {
  const std::vector<NamedFile> files = NamedFiles(options);
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      const NamedFile &first = files[i], &second = files[j];
      // Two inputs may be one file, as reading changes neither.
      if (first.row->value == Value::kInputFile && second.row->value == Value::kInputFile) continue;
      if (SameFile(first.identity, second.identity)) {
        return display::Failure{Named(second) + " es el mismo archivo que " + Named(first) +
                                ": elija otro"};
      }
    }
  }
  return display::Done{};
}

display::Status CheckOutputLinks(const Options& options) {
  for (const NamedFile& file : NamedFiles(options)) {
    struct stat own {};
    if (file.row->value == Value::kOutputFile && lstat(file.path->c_str(), &own) == 0 &&
        LinkToWriteThrough(*file.path, own)) {
      return display::Failure{Named(file) + " es " + std::string(kThroughALink)};
    }
  }
  return display::Done{};
}

display::Status CheckPictureNames(const Options& options, std::uint64_t pictures) {
  // Past this line --screenshot has a value ending in .png, which the dereferences below and
  // PictureName need.
  if (pictures == 0 || PictureRuleOf(options).refused) return display::Done{};
  const std::vector<NamedFile> files = NamedFiles(options);
  // When every named file exists, a picture yet to be made cannot be one of them, so its folder
  // need not be resolved.
  const bool any_to_make =
      std::ranges::any_of(files, [](const NamedFile& file) { return !file.identity.exists; });
  // The pictures' folder, once: a picture yet to be made is compared by its path there.
  const std::filesystem::path screenshot(*options.screenshot);
  const std::optional<std::filesystem::path> folder =
      any_to_make ? FullPath(screenshot.has_parent_path() ? screenshot.parent_path().string() : ".")
                  : std::nullopt;
  for (std::uint64_t n = 1; n <= pictures; ++n) {
    const std::string name = PictureName(*options.screenshot, static_cast<int>(n));
    const std::string saved = "--screenshot " + *options.screenshot + " guarda la <Foto> " +
                              std::to_string(n) + " en " + name + ", que es ";
    struct stat own {};
    FileIdentity identity;
    if (lstat(name.c_str(), &own) == 0) {
      if (LinkToWriteThrough(name, own)) {
        return display::Failure{saved + std::string(kThroughALink)};
      }
      if (S_ISLNK(own.st_mode)) {
        // A link that gets here leads to a device or a pipe, and is compared by that target.
        identity = IdentityOf(name);
      } else {
        identity = {true, own.st_dev, own.st_ino, std::nullopt};
      }
    } else if (folder) {
      // For --screenshot a.png in /tmp, picture 1 is /tmp/a-1.png, which catches a --record
      // a-1.png that does not exist yet either.
      identity.full = *folder / std::filesystem::path(name).filename();
    }
    for (const NamedFile& file : files) {
      if (SameFile(identity, file.identity)) {
        return display::Failure{saved + "el mismo archivo que " + Named(file) + ": elija otro"};
      }
    }
  }
  return display::Done{};
}

display::Status CheckScreenshotName(const Options& options) {
  if (!options.screenshot || NamesStandardStream(options, &Options::screenshot) ||
      EndsWithPictureExtension(*options.screenshot)) {
    return display::Done{};
  }
  struct stat info {};
  // An existing device, pipe or folder passes; a regular file or a name yet to be made is refused.
  if (stat(options.screenshot->c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return display::Done{};
  }
  return display::Failure{"--screenshot " + *options.screenshot +
                          ": la imagen se guarda en PNG; d\u00e9 un nombre acabado en .png"};
}

display::PictureRule PictureRuleOf(const Options& options) {
  if (options.screenshot && EndsWithPictureExtension(*options.screenshot)) return {};
  return {
      "guarda la pantalla solo con --headless --screenshot ARCHIVO.png, en ARCHIVO-1.png, "
      "ARCHIVO-2.png\u2026"};
}

std::string PictureName(std::string_view screenshot, int n) {
  // The name must end in the extension, or this would cut other characters or wrap. The ending
  // keeps its case: "Clase.PNG" with 2 gives "Clase-2.PNG".
  const std::string_view stem = screenshot.substr(0, screenshot.size() - kPictureExtension.size());
  const std::string_view extension = screenshot.substr(stem.size());
  return std::string(stem) + "-" + std::to_string(n) + std::string(extension);
}

display::IndexedImage PictureToWrite(const display::Screen& screen, bool hide_readouts) {
  display::IndexedImage picture = display::RenderScreen(screen);
  // Blanked in the rendered picture, so the session's screen keeps its readouts.
  if (hide_readouts) {
    for (const app::ReadoutCells& cells : {app::kFrequencyCells, app::kAmplitudeCells}) {
      display::BlankCells(picture, cells.row, cells.first, cells.last);
    }
  }
  return picture;
}

void ScriptPictures::Take(const display::Screen& screen) {
  // Counted even if the write fails, so that each number matches its mark in the script.
  const std::string path = PictureName(screenshot_, ++taken_);
  const display::Status written =
      sys::WritePng(path, PictureToWrite(screen, hide_readouts_), scale_);
  if (!written) failures_.push_back(written.failure());
}

void Record::Append(std::string_view form) {
  if (failure_) return;
  display::Status done = file_.Write(form);
  // Written first, so that the recording has the key once it has the name.
  if (done && !file_.committed()) done = file_.Commit();
  if (!done) failure_ = done.failure();
}

display::Status Record::Finish() {
  // A session without keys commits here. After a failure the commit is skipped, so a first write
  // that failed does not replace the older recording.
  if (!failure_ && !file_.committed()) {
    if (const display::Status committed = file_.Commit(); !committed)
      failure_ = committed.failure();
  }
  // Closed even after a failure, but the earlier failure is the one reported.
  if (const display::Status closed = file_.Close(); !closed && !failure_)
    failure_ = closed.failure();
  if (failure_) return *failure_;
  return display::Done{};
}

}  // namespace cli
