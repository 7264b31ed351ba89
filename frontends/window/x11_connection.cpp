#include "frontends/window/x11_connection.h"

// This file alone sees Xlib's declarations (through SDL's), whose macros would clash with the
// program's names.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

namespace display {
namespace {

bool g_lost = false;  // set by Xlib from within whatever call met the loss

#if defined(SDL_VIDEO_DRIVER_X11)

using IOErrorHandler = int (*)(Display*);
using IOErrorExitHandler = void (*)(Display*, void*);
using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
using SetIOErrorExitHandler = void (*)(Display*, IOErrorExitHandler, void*);

// In place of Xlib's message on a lost connection.
extern "C" int OnIOError(Display*) {
  g_lost = true;
  return 0;
}

// In place of Xlib's exit(1): the call that met the loss returns, and so does every later one.
extern "C" void OnIOErrorExit(Display*, void*) { g_lost = true; }

// A function of the Xlib that SDL has loaded; null when there is none.
void* XlibFunction(const char* name) {
  if (void* function = dlsym(RTLD_DEFAULT, name)) return function;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  void* function = xlib != nullptr ? dlsym(xlib, name) : nullptr;
  if (xlib != nullptr) dlclose(xlib);  // SDL keeps it loaded
  return function;
}

#endif

}  // namespace

void WatchX11Connection([[maybe_unused]] SDL_Window* window) {
  g_lost = false;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  const auto set_exit =
      reinterpret_cast<SetIOErrorExitHandler>(XlibFunction("XSetIOErrorExitHandler"));
  const auto set_handler = reinterpret_cast<SetIOErrorHandler>(XlibFunction("XSetIOErrorHandler"));
  // Without the exit handler (Xlib before 1.7) Xlib ends the program all the same; its own
  // message is then left as it is.
  if (set_exit == nullptr || set_handler == nullptr) return;
  set_handler(OnIOError);
  set_exit(info.info.x11.display, OnIOErrorExit, nullptr);
#endif
}

bool X11ConnectionLost() { return g_lost; }

}  // namespace display
