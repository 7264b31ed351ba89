#pragma once

// The program's side of the window: it loads the window's module (frontends/window/module.h) only
// when the window is chosen, and is the front-end over the module's table. The program keeps the
// end signals, the tick clock and the choice of what to send: the module gets a frame only when the
// picture or its key boxes changed, and the read end of the pipe the end signals write to.

#include <memory>
#include <string>

#include "display/frontend.h"
#include "display/result.h"
#include "frontends/frontends.h"
#include "frontends/window/module.h"

namespace frontends {

// Whether a desktop names itself (DISPLAY, WAYLAND_DISPLAY, or SDL_VIDEODRIVER for one of SDL's
// own): without one no window can be had, and the module is not even loaded.
bool DesktopNamed();

// The window's module in the file `path`, of this version of the program; or why it cannot be
// had, in Spanish. It stays loaded.
display::Result<const OscWindowModule*> LoadWindowModule(const std::string& path);

// The window through the module in the file `path`; or why it cannot be opened.
display::Result<std::unique_ptr<display::Frontend>> OpenWindowModule(
    const std::string& path, const FrontendSettings& settings);

// The window's row of the front-end table, through the program's module (the build tree's for the
// build tree's program, the installed one for any other): whether a display answers, and the
// window opened. A module that cannot be had is why not; no display named or answering is
// said by the table's last word.
display::Status WindowAvailable();
display::Result<std::unique_ptr<display::Frontend>> OpenWindow(const FrontendSettings& settings);

}  // namespace frontends
