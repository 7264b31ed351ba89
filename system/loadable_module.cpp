#include "system/loadable_module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "system/files.h"

namespace sys {

using display::Failure;
using display::Result;

namespace {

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
  return "no es un m\u00f3dulo que el sistema pueda cargar";
}

}  // namespace

Result<void*> LoadModuleEntry(const std::string& path, const char* entry, const std::string& what) {
  const std::string named = what + " " + path;
  // A missing file is told by the system's own reason, in the user's language.
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    return Failure{"no se encuentra " + named + ": " + SystemReason(errno)};
  }
  void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (module == nullptr) {
    const char* said = dlerror();
    return Failure{"no se puede cargar " + named + ": " + LoaderReason(said ? said : "")};
  }
  void* found = dlsym(module, entry);
  if (found == nullptr) {
    dlclose(module);
    return Failure{"no se puede cargar " + named + ": no tiene la entrada " + entry};
  }
  return found;
}

Failure NotOfThisVersion(const std::string& path, const std::string& what) {
  return Failure{"no se puede cargar " + what + " " + path +
                 ": no es de esta versi\u00f3n del programa"};
}

}  // namespace sys
