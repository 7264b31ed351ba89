#include "system/loadable_module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "system/files.h"

namespace sys {

using display::Done;
using display::Failure;
using display::Result;
using display::Status;

namespace {

constexpr char kNotAModule[] = "no es un m\u00f3dulo que el sistema pueda cargar";
constexpr unsigned char kNativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

// The loader's reason, in English, made Spanish for the two failures a user can mend: a library
// the module needs that is not installed, and a symbol that none of its libraries has (a module
// built for other versions of them than those installed).
std::string LoaderReason(std::string_view said) {
  constexpr std::string_view kNoLibrary = ": cannot open shared object file";
  constexpr std::string_view kNoSymbol = "undefined symbol: ";
  if (const std::size_t at = said.find(kNoLibrary); at != std::string_view::npos) {
    return "falta la biblioteca " + std::string(said.substr(0, at)) + " que necesita";
  }
  if (const std::size_t at = said.find(kNoSymbol); at != std::string_view::npos) {
    std::string_view symbol = said.substr(at + kNoSymbol.size());
    symbol = symbol.substr(0, symbol.find_first_of(" \t\n"));
    return "no es de esta versi\u00f3n del programa: le falta el s\u00edmbolo " +
           std::string(symbol);
  }
  return kNotAModule;
}

// Reads `size` bytes at `offset` of `fd` into `into`; false when the file does not hold them.
bool ReadAt(int fd, void* into, std::size_t size, off_t offset) {
  auto* bytes = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t n = pread(fd, bytes, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

// Whether the open file `fd`, of `status`, is a regular file that holds everything its header
// says a module of this program's kind has: the loader maps its segments as the header says, and
// touching a page past the end of a cut file kills the process (SIGBUS) inside the loader. Why
// not, in Spanish.
Status CheckModuleFile(int fd, const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return Failure{"es una carpeta, no un archivo"};
  if (!S_ISREG(status.st_mode)) return Failure{"no es un archivo normal"};
  const off_t size = status.st_size;
  if (size == 0) return Failure{"est\u00e1 vac\u00edo"};
  ElfW(Ehdr) header{};
  if (!ReadAt(fd, header.e_ident, SELFMAG, 0) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    return Failure{kNotAModule};
  }
  constexpr char kCut[] = "est\u00e1 incompleto: el archivo acaba antes que el m\u00f3dulo";
  if (!ReadAt(fd, &header, sizeof header, 0)) return Failure{kCut};
  if (header.e_ident[EI_CLASS] != kNativeClass || header.e_phentsize != sizeof(ElfW(Phdr))) {
    return Failure{kNotAModule};
  }
  const auto fits = [size](std::uint64_t offset, std::uint64_t length) {
    const auto bytes = static_cast<std::uint64_t>(size);
    return offset <= bytes && length <= bytes - offset;
  };
  if (!fits(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr)))) {
    return Failure{kCut};
  }
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!ReadAt(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)),
              static_cast<off_t>(header.e_phoff))) {
    return Failure{kCut};
  }
  for (const ElfW(Phdr) & segment : segments) {
    if (segment.p_type == PT_LOAD && !fits(segment.p_offset, segment.p_filesz)) {
      return Failure{kCut};
    }
  }
  return Done{};
}

// The name the loader is to open the checked file `fd` of `status` by: its descriptor's, so that
// what is loaded is what was checked; without /proc, `path`, if that still names the same file.
Result<std::string> NameToLoad(int fd, const struct stat& status, const std::string& path) {
  std::string by_descriptor = "/proc/self/fd/" + std::to_string(fd);
  if (access(by_descriptor.c_str(), F_OK) == 0) return by_descriptor;
  struct stat named {};
  if (stat(path.c_str(), &named) != 0 || named.st_dev != status.st_dev ||
      named.st_ino != status.st_ino) {
    return Failure{"ha cambiado mientras se comprobaba"};
  }
  return path;
}

}  // namespace

Result<void*> LoadModuleEntry(const std::string& path, const char* entry, const std::string& what) {
  const std::string named = what + " " + path;
  // Opened without waiting, so that a pipe in the module's place does not hold the program.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // A missing file, or one that cannot be read, is told by the system's own reason, in the
    // user's language.
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      return Failure{"no se encuentra " + named + ": " + SystemReason(error)};
    }
    return Failure{"no se puede leer " + named + ": " + SystemReason(error)};
  }
  const Descriptor file(fd);
  const std::string cannot_load = "no se puede cargar " + named + ": ";
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    return Failure{"no se puede leer " + named + ": " + SystemReason(errno)};
  }
  if (const Status fit = CheckModuleFile(fd, status); !fit) {
    return Failure{cannot_load + fit.failure().message};
  }
  const Result<std::string> load = NameToLoad(fd, status, path);
  if (!load) return Failure{cannot_load + load.failure().message};
  void* module = dlopen(load->c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (module == nullptr) {
    const char* said = dlerror();
    return Failure{cannot_load + LoaderReason(said ? said : "")};
  }
  void* found = dlsym(module, entry);
  if (found == nullptr) {
    dlclose(module);
    return Failure{cannot_load + "no tiene la entrada " + entry};
  }
  return found;
}

Failure NotOfThisVersion(const std::string& path, const std::string& what) {
  return Failure{"no se puede cargar " + what + " " + path +
                 ": no es de esta versi\u00f3n del programa"};
}

}  // namespace sys
