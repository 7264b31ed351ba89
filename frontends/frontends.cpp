#include "frontends/frontends.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "frontends/headless/headless.h"
#include "frontends/terminal/terminal.h"
#include "frontends/window/module.h"
#include "system/child_process.h"
#include "system/loadable_module.h"

namespace display {
namespace {

using Opened = Result<std::unique_ptr<Frontend>>;

Opened OpenHeadless(const FrontendSettings&) {
  return std::unique_ptr<Frontend>(std::make_unique<HeadlessFrontend>());
}

// The window module's file: OSC_WINDOW_MODULE, a path relative to the program's folder, the same
// in the build tree and once installed; each leading ../ taken off the folder.
std::string WindowModulePath() {
  std::string folder = ProgramFolder();
  std::string_view relative = OSC_WINDOW_MODULE;
  while (relative.starts_with("../") && folder.size() > 1) {
    relative.remove_prefix(3);
    const std::size_t slash = folder.rfind('/');
    folder.resize(slash == 0 ? 1 : slash);
  }
  if (!folder.ends_with('/')) folder += '/';
  return folder + std::string(relative);
}

// The window module, loaded the first time it is needed; or why it cannot be had.
const Result<const WindowModule*>& LoadedWindowModule() {
  static const Result<const WindowModule*> kLoaded = []() -> Result<const WindowModule*> {
    OSC_ASSIGN_OR_RETURN(void* entry, LoadModuleEntry(WindowModulePath(), kWindowModuleEntry,
                                                      "el m\u00f3dulo de la ventana"));
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym gives a function as data
    const auto get = reinterpret_cast<const WindowModule* (*)()>(entry);
    return get();
  }();
  return kLoaded;
}

// Without DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER no desktop can be found, and the module is
// not even loaded: a run in a console or a terminal without a desktop maps none of its libraries.
bool DesktopNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

bool WindowAvailable() {
  if (!DesktopNamed()) return false;
  const Result<const WindowModule*>& module = LoadedWindowModule();
  return module && (*module)->available();
}

Opened OpenWindow(const FrontendSettings& settings) {
  const Result<const WindowModule*>& module = LoadedWindowModule();
  if (!module) {
    return Failure{"no se puede abrir una ventana: " + module.failure().message};
  }
  return (*module)->open(settings);
}

bool TerminalAvailable() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

Opened OpenTerminal(const FrontendSettings&) {
  auto terminal = std::make_unique<TerminalFrontend>();
  OSC_TRY(terminal->Open());
  return std::unique_ptr<Frontend>(std::move(terminal));
}

constexpr FrontendEntry kFrontends[] = {
    {"headless", "sin ventana ni terminal: las teclas salen del guion", nullptr, OpenHeadless},
    {"window", "en una ventana del escritorio", WindowAvailable, OpenWindow},
    {"terminal", "en el terminal", TerminalAvailable, OpenTerminal},
};

}  // namespace

std::span<const FrontendEntry> Frontends() { return kFrontends; }

const FrontendEntry* FindFrontend(std::string_view name) {
  const auto* found = std::find_if(std::begin(kFrontends), std::end(kFrontends),
                                   [&](const FrontendEntry& entry) { return entry.name == name; });
  return found != std::end(kFrontends) ? found : nullptr;
}

const FrontendEntry* DefaultFrontend() {
  for (const FrontendEntry& entry : kFrontends) {
    if (entry.available != nullptr && entry.available()) return &entry;
  }
  return nullptr;
}

}  // namespace display
