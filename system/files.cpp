#include "system/files.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>

namespace sys {

using display::Done;
using display::Failure;
using display::Result;
using display::Status;

namespace {

// Whether the messages' locale is one of a language, not the C or POSIX one of no language.
bool MessagesHaveALanguage() {
  const char* name = std::setlocale(LC_MESSAGES, nullptr);
  if (name == nullptr) return false;
  const std::string_view locale(name);
  return !(locale == "C" || locale == "POSIX" || locale.starts_with("C."));
}

// The reasons a file of the program meets in practice, in the program's own words.
std::string SpanishReason(int error) {
  switch (error) {
    case ENOENT:
      return "no existe ese archivo o carpeta";
    case EACCES:
    case EPERM:
      return "permiso denegado";
    case ENOSPC:
      return "no queda espacio en el disco";
    case EDQUOT:
      return "se ha superado la cuota de disco";
    case EFBIG:
      return "el archivo es demasiado grande";
    case EROFS:
      return "el sistema de archivos es de solo lectura";
    case EISDIR:
      return "es una carpeta";
    case ENOTDIR:
      return "una parte de la ruta no es una carpeta";
    case ENAMETOOLONG:
      return "el nombre es demasiado largo";
    case ELOOP:
      return "hay demasiados enlaces simb\u00f3licos en la ruta";
    case EIO:
      return "error de entrada/salida";
    case EPIPE:
      return "nadie lee ya la tuber\u00eda";
    case EBADF:
      return "el descriptor de archivo no est\u00e1 abierto";
    case EMFILE:
    case ENFILE:
      return "hay demasiados archivos abiertos";
    case ENOMEM:
      return "no hay memoria suficiente";
    case EEXIST:
      return "ya existe";
    default:
      return "error " + std::to_string(error) + " del sistema (" + std::strerror(error) + ")";
  }
}

// The hidden names of files not yet complete: short, whatever the length of the name they take, so
// that a name as long as the file system allows can be taken.
constexpr std::string_view kTemporaryPrefix = ".osciloscopio-";
// The longest: the prefix, then a process number and a counter, or mkostemp's six characters.
constexpr std::size_t kLongestTemporary = kTemporaryPrefix.size() + 10 + 1 + 10;

// Holds off every signal that can be held off while it lives; one that comes meanwhile is
// delivered once it ends. For steps that must not be parted by the program's end.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before_);
  }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
  ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_{};
};

// The folder a path names its file in, and the file's own name there.
std::pair<std::string, std::string> Split(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The name under which the system reaches the file of an open descriptor.
std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The mode a new file gets from the creation mask, as open(2) would give it.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Makes a new file in `folder` for `fd`: without a name, so that nothing is left of it if the
// program ends before it is complete; where the file system (or a system without /proc) cannot
// name such a file later, under a hidden temporary name, which goes to `temporary`. The error
// number of a failure, or 0.
int MakeHidden(const std::string& folder, Descriptor& fd, std::string& temporary) {
  fd = Descriptor(open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (fd && access(DescriptorPath(fd.get()).c_str(), F_OK) == 0) return 0;
  const int error = errno;
  if (!fd && error != EOPNOTSUPP && error != EISDIR && error != EINVAL) return error;
  std::string name = InFolder(folder, std::string(kTemporaryPrefix) + "XXXXXX");
  fd = Descriptor(mkostemp(name.data(), O_CLOEXEC));
  if (!fd) return errno;
  temporary = name;
  fchmod(fd.get(), NewFileMode());
  return 0;
}

}  // namespace

std::string SystemReason(int error) {
  return MessagesHaveALanguage() ? std::strerror(error) : SpanishReason(error);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    CloseFd();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Descriptor::~Descriptor() { CloseFd(); }

int Descriptor::CloseFd() noexcept {
  if (fd_ < 0) return 0;
  // The descriptor is gone whatever close says, so it is not tried again.
  const int error = close(std::exchange(fd_, -1)) == 0 ? 0 : errno;
  return error == EINTR ? 0 : error;
}

Status Descriptor::Close() {
  if (const int error = CloseFd(); error != 0) return Failure{SystemReason(error)};
  return Done{};
}

Status WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure{SystemReason(errno)};
    if (n == 0) return Failure{SystemReason(EIO)};
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return Done{};
}

Status CheckNewName(const std::string& path, std::string_view what) {
  const auto [folder, name] = Split(path);
  const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
  const std::size_t name_max = longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
  // The hidden name the file has before it takes its own is in the same folder.
  const std::size_t path_length = std::max(path.size(), folder.size() + 1 + kLongestTemporary);
  if (name.size() > name_max || path_length >= PATH_MAX) {
    return Failure{"no se puede escribir " + std::string(what) + " " + path + ": " +
                   SystemReason(ENAMETOOLONG)};
  }
  return Done{};
}

Result<OutputFile> OutputFile::Create(const std::string& path, std::string_view what) {
  OutputFile file;
  file.path_ = path;
  file.shown_ = std::string(what) + " " + path;
  if (path.empty()) return file.Failed(ENOENT);
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return file.Failed(EISDIR);
    if (!S_ISREG(info.st_mode)) {
      file.fd_ = Descriptor(open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
      if (!file.fd_) return file.Failed(errno);
      // Should the name have come to lead to a file since, that file is not written in place but
      // replaced, as any other is.
      if (fstat(file.fd_.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        file.in_place_ = true;
        return file;
      }
      file.fd_ = Descriptor();
    }
  } else if (errno != ENOENT) {
    return file.Failed(errno);
  }
  if (path.back() == '/') return file.Failed(EISDIR);
  if (const Status fits = CheckNewName(path, what); !fits) return fits.failure();
  // The new file takes the name itself: a symbolic link of that name is replaced, its target
  // left as it is, so it is made in the folder of the name, not of the target.
  const std::string folder = Split(path).first;
  if (const int error = MakeHidden(folder, file.fd_, file.temporary_); error != 0) {
    return file.Failed(error);
  }
  return file;
}

OutputFile OutputFile::StandardOutput(std::string_view what) {
  OutputFile file;
  file.standard_fd_ = STDOUT_FILENO;
  file.in_place_ = true;
  file.path_ = "-";
  file.shown_ = std::string(what) + " en la salida est\u00e1ndar";
  return file;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      standard_fd_(std::exchange(other.standard_fd_, -1)),
      path_(std::move(other.path_)),
      temporary_(std::exchange(other.temporary_, {})),
      shown_(std::move(other.shown_)),
      in_place_(other.in_place_),
      committed_(other.committed_) {}

OutputFile::~OutputFile() {
  if (!committed_ && !temporary_.empty()) unlink(temporary_.c_str());
}

Failure OutputFile::Failed(int error) const { return Failed(Failure{SystemReason(error)}); }

Failure OutputFile::Failed(const Failure& system) const {
  return {"no se puede escribir " + shown_ + ": " + system.message};
}

Status OutputFile::Write(std::string_view bytes) {
  const int fd = standard_fd_ >= 0 ? standard_fd_ : fd_.get();
  if (const Status written = WriteAll(fd, bytes); !written) return Failed(written.failure());
  return Done{};
}

Status OutputFile::Commit() {
  if (in_place_ || committed_) return Done{};
  if (fsync(fd_.get()) != 0) return Failed(errno);
  // From the hidden name given to the name taken: a signal that ends the program meanwhile would
  // leave the hidden one behind.
  const HeldSignals held;
  std::string hidden = temporary_;
  // A file without a name cannot be renamed over another: it is given a hidden one first.
  const std::string folder = Split(path_).first;
  for (int attempt = 0; hidden.empty(); ++attempt) {
    const std::string name =
        InFolder(folder, std::string(kTemporaryPrefix) + std::to_string(getpid()) + "-" +
                             std::to_string(attempt));
    if (linkat(AT_FDCWD, DescriptorPath(fd_.get()).c_str(), AT_FDCWD, name.c_str(),
               AT_SYMLINK_FOLLOW) == 0) {
      hidden = name;
    } else if (errno != EEXIST) {
      return Failed(errno);
    }
  }
  temporary_.clear();
  if (rename(hidden.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    unlink(hidden.c_str());
    return Failed(error);
  }
  committed_ = true;
  return Done{};
}

Result<bool> OutputFile::CommitAsNew(const std::string& path) {
  if (in_place_ || committed_) return Failed(EINVAL);
  if (fsync(fd_.get()) != 0) return Failed(errno);
  const int linked = temporary_.empty() ? linkat(AT_FDCWD, DescriptorPath(fd_.get()).c_str(),
                                                 AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW)
                                        : link(temporary_.c_str(), path.c_str());
  if (linked != 0) {
    const int error = errno;
    if (error == EEXIST) return false;
    return Failed(error);
  }
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  path_ = path;
  committed_ = true;
  return true;
}

Status OutputFile::Close() {
  if (const Status closed = fd_.Close(); !closed) return Failed(closed.failure());
  return Done{};
}

}  // namespace sys
