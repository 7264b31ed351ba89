#include "cli/output_files.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "display/image/picture.h"
#include "system/png_file.h"

namespace cli {
namespace {

bool g_standard_output_closed = false;

constexpr std::string_view kPictureExtension = ".png";

bool EndsWithPictureExtension(std::string_view name) {
  if (name.size() < kPictureExtension.size()) return false;
  const std::string_view end = name.substr(name.size() - kPictureExtension.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    const char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] - 'A' + 'a') : end[i];
    if (c != kPictureExtension[i]) return false;
  }
  return true;
}

// A file named on the command line, by the option's row.
struct NamedFile {
  const OptionEntry* row;
  const std::string* path;
};

// The same file: the same device and inode where both exist, else the same path once absolute
// and normal (links in the part that exists followed), as two names of a file yet to be made.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  const bool a_exists = stat(a.c_str(), &first) == 0, b_exists = stat(b.c_str(), &second) == 0;
  if (a_exists || b_exists) {
    return a_exists && b_exists && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  std::error_code error;
  const std::filesystem::path full_a =
      std::filesystem::weakly_canonical(std::filesystem::absolute(a, error), error);
  const std::filesystem::path full_b =
      std::filesystem::weakly_canonical(std::filesystem::absolute(b, error), error);
  return !error && full_a == full_b;
}

}  // namespace

void KeepStandardDescriptors() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) g_standard_output_closed = true;
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

bool StandardOutputClosed() { return g_standard_output_closed; }

int StandardOutputColumns() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

display::Status WriteStandardOutput(std::string_view text, std::string_view what) {
  const std::string failed =
      "no se puede escribir " + std::string(what) + " en la salida est\u00e1ndar: ";
  if (g_standard_output_closed) return display::Failure{failed + "est\u00e1 cerrada"};
  if (const display::Status written = sys::WriteAll(STDOUT_FILENO, text); !written) {
    return display::Failure{failed + written.failure().message};
  }
  return display::Done{};
}

display::Status CheckDistinctFiles(const Options& options) {
  std::vector<NamedFile> files;
  for (const OptionEntry& row : OptionTable()) {
    if (row.value != Value::kInputFile && row.value != Value::kOutputFile) continue;
    const std::optional<std::string>& path = options.*row.text;
    if (path && !(row.dash_is_standard && *path == "-")) files.push_back({&row, &*path});
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      const NamedFile &first = files[i], &second = files[j];
      if (first.row->value == Value::kInputFile && second.row->value == Value::kInputFile) continue;
      if (SameFile(*first.path, *second.path)) {
        return display::Failure{std::string(second.row->name) + " " + *second.path +
                                " es el mismo archivo que " + std::string(first.row->name) + " " +
                                *first.path + ": elija otro"};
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
  const std::string_view stem = screenshot.substr(0, screenshot.size() - kPictureExtension.size());
  const std::string_view extension = screenshot.substr(stem.size());
  return std::string(stem) + "-" + std::to_string(n) + std::string(extension);
}

void ScriptPictures::Take(const display::Screen& screen) {
  const std::string path = PictureName(screenshot_, ++taken_);
  const display::Status written = sys::WritePng(path, display::RenderScreen(screen), scale_);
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
  if (!failure_ && !file_.committed()) {
    if (const display::Status committed = file_.Commit(); !committed)
      failure_ = committed.failure();
  }
  if (const display::Status closed = file_.Close(); !closed && !failure_)
    failure_ = closed.failure();
  if (failure_) return *failure_;
  return display::Done{};
}

}  // namespace cli
