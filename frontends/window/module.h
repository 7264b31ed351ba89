#pragma once

// The window front-end as a module of its own (lib/osciloscopio/window.so beside the program's
// folder, as installed and in the build tree), loaded only when the window is chosen, so that a
// headless or terminal run maps none of the desktop's libraries (SDL2, X11, Wayland, sound). The
// module takes the services' core and everything else it needs from the program, which exports
// the symbols the module leaves undefined (cli/exported_symbols.cmake): there is one copy of the
// services' code and state. It exports one C entry point, named
// kWindowModuleEntry, that gives its row of the front-end table.

#include <memory>

#include "display/frontend.h"
#include "display/result.h"
#include "frontends/frontends.h"

namespace display {

struct WindowModule {
  // Whether a desktop display answers, so that a window can be opened.
  bool (*available)();
  // Opens the window, or tells why no window can be had.
  Result<std::unique_ptr<Frontend>> (*open)(const FrontendSettings& settings);
};

// The name of the module's entry point, a function `const WindowModule* ()`.
inline constexpr char kWindowModuleEntry[] = "osc_window_module";

}  // namespace display

extern "C" const display::WindowModule* osc_window_module();
