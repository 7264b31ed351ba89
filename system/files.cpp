#include "system/files.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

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

Result<OutputFile> OutputFile::Create(const std::string& path, std::string_view what) {
  OutputFile file;
  file.path_ = path;
  file.shown_ = std::string(what) + " " + path;
  if (path.empty()) return file.Failed(ENOENT);
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    // A link is followed, so that the file it names is the one replaced.
    char target[PATH_MAX];
    if (realpath(path.c_str(), target) != nullptr) file.path_ = target;
  }
  if (stat(file.path_.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return file.Failed(EISDIR);
    if (!S_ISREG(info.st_mode)) {
      file.fd_ = Descriptor(open(file.path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
      if (!file.fd_) return file.Failed(errno);
      file.in_place_ = true;
      return file;
    }
  } else if (errno != ENOENT) {
    return file.Failed(errno);
  }
  if (!file.path_.empty() && file.path_.back() == '/') return file.Failed(EISDIR);
  const auto [folder, name] = Split(file.path_);
  // Without a name, so that nothing is left of it if the program ends before it is complete.
  file.fd_ = Descriptor(open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (file.fd_ && access(DescriptorPath(file.fd_.get()).c_str(), F_OK) == 0) return file;
  const int error = errno;
  if (file.fd_ || error == EOPNOTSUPP || error == EISDIR || error == EINVAL) {
    // The file system (or a system without /proc) cannot name such a file later: a hidden
    // temporary name instead, removed on any failure.
    std::string temporary = InFolder(folder, "." + name + ".XXXXXX");
    file.fd_ = Descriptor(mkostemp(temporary.data(), O_CLOEXEC));
    if (!file.fd_) return file.Failed(errno);
    file.temporary_ = temporary;
    fchmod(file.fd_.get(), NewFileMode());
    return file;
  }
  return file.Failed(error);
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
  std::string hidden = temporary_;
  // A file without a name cannot be renamed over another: it is given a hidden one first.
  const auto [folder, base] = Split(path_);
  for (int attempt = 0; hidden.empty(); ++attempt) {
    const std::string name = InFolder(
        folder, "." + base + "." + std::to_string(getpid()) + "-" + std::to_string(attempt));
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
