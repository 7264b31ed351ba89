#include "cli/key_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "system/files.h"

namespace cli {

namespace {

using display::Failure;
using display::ScriptSource;
using sys::Descriptor;

// A script held by the command line itself.
class OwnedText : public ScriptSource {
 public:
  explicit OwnedText(std::string text) : text_(std::move(text)), source_(text_) {}
  display::Result<std::size_t> Read(char* into, std::size_t size) override {
    return source_.Read(into, size);
  }

 private:
  std::string text_;
  display::StringSource source_;
};

std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

Failure CannotRead(const std::string& path, int error) {
  return {"no se puede leer el guion " + path + ": " + sys::SystemReason(error)};
}

// A file read from its start, at an offset of its own, so that the same open file can be read
// again. A file that cannot be read so (a pipe) is read as it comes, and each piece is copied to
// `copy` when there is one.
class FileText : public ScriptSource {
 public:
  FileText(std::shared_ptr<Descriptor> fd, std::string path, bool seekable, int copy = -1)
      : fd_(std::move(fd)), path_(std::move(path)), seekable_(seekable), copy_(copy) {}

  display::Result<std::size_t> Read(char* into, std::size_t size) override {
    ssize_t n = 0;
    do {
      n = seekable_ ? pread(fd_->get(), into, size, static_cast<off_t>(offset_))
                    : read(fd_->get(), into, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return CannotRead(path_, errno);
    offset_ += static_cast<std::uint64_t>(n);
    if (copy_ >= 0) {
      const display::Status copied =
          sys::WriteAll(copy_, std::string_view(into, static_cast<std::size_t>(n)));
      if (!copied) {
        return Failure{"no se puede leer el guion " + path_ + ": no se puede copiar en " +
                       TemporaryFolder() + ": " + copied.failure().message};
      }
    }
    return static_cast<std::size_t>(n);
  }

 private:
  std::shared_ptr<Descriptor> fd_;
  std::string path_;
  bool seekable_;
  int copy_;
  std::uint64_t offset_ = 0;
};

// A file without a name in the temporary folder, gone with its descriptor.
display::Result<std::shared_ptr<Descriptor>> CopyAside(const std::string& path) {
  const std::string folder = TemporaryFolder();
  auto copy =
      std::make_shared<Descriptor>(open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (!*copy) {
    std::string name = folder + "/osciloscopio-guion-XXXXXX";
    *copy = Descriptor(mkostemp(name.data(), O_CLOEXEC));
    if (*copy) unlink(name.c_str());
  }
  if (!*copy) {
    return Failure{"no se puede leer el guion " + path + ": no se puede copiar en " + folder +
                   ": " + sys::SystemReason(errno)};
  }
  return copy;
}

display::Result<std::unique_ptr<display::KeySequence>> LoadFile(const std::string& path,
                                                                display::PictureRule pictures,
                                                                std::uint64_t* picture_count) {
  auto fd = std::make_shared<Descriptor>(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!*fd) return CannotRead(path, errno);
  struct stat info {};
  if (fstat(fd->get(), &info) != 0) return CannotRead(path, errno);
  if (S_ISDIR(info.st_mode)) return CannotRead(path, EISDIR);
  if (S_ISREG(info.st_mode)) {
    FileText checked(fd, path, true);
    OSC_ASSIGN_OR_RETURN(
        const std::uint64_t keys,
        display::CheckKeyScript(checked, path, std::move(pictures), picture_count));
    return std::unique_ptr<display::KeySequence>(
        std::make_unique<display::ScriptReplay>(std::make_unique<FileText>(fd, path, true), keys));
  }
  OSC_ASSIGN_OR_RETURN(const std::shared_ptr<Descriptor> copy, CopyAside(path));
  FileText checked(fd, path, false, copy->get());
  OSC_ASSIGN_OR_RETURN(const std::uint64_t keys,
                       display::CheckKeyScript(checked, path, std::move(pictures), picture_count));
  return std::unique_ptr<display::KeySequence>(
      std::make_unique<display::ScriptReplay>(std::make_unique<FileText>(copy, path, true), keys));
}

}  // namespace

display::Result<std::unique_ptr<display::KeySequence>> LoadKeys(const Options& options,
                                                                display::PictureRule pictures,
                                                                std::uint64_t* picture_count) {
  if (options.keys_file) return LoadFile(*options.keys_file, std::move(pictures), picture_count);
  if (!options.keys) {
    if (picture_count != nullptr) *picture_count = 0;
    return std::unique_ptr<display::KeySequence>(
        std::make_unique<display::KeyList>(std::deque<display::KeyStep>{}));
  }
  OwnedText checked(*options.keys);
  OSC_ASSIGN_OR_RETURN(
      const std::uint64_t keys,
      display::CheckKeyScript(checked, "--keys", std::move(pictures), picture_count));
  return std::unique_ptr<display::KeySequence>(
      std::make_unique<display::ScriptReplay>(std::make_unique<OwnedText>(*options.keys), keys));
}

}  // namespace cli
