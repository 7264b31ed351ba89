#include "frontends/window/x11_connection.h"

// This file alone sees Xlib's declarations (through SDL's), whose macros would clash with the
// program's names.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace frontends {
namespace {

bool g_lost = false;       // set by Xlib from within whatever call met the loss
bool g_destroyed = false;  // the window has been destroyed by another client

#if defined(SDL_VIDEO_DRIVER_X11)

using IOErrorHandler = int (*)(Display*);
using IOErrorExitHandler = void (*)(Display*, void*);
using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
using SetIOErrorExitHandler = void (*)(Display*, IOErrorExitHandler, void*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using Sync = int (*)(Display*, Bool);
using InternAtom = Atom (*)(Display*, const char*, Bool);
using GetWindowProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                  unsigned long*, unsigned long*, unsigned char**);
using Free = int (*)(void*);

// The watched window, and the Xlib functions the watch calls: null before a window is watched.
Display* g_display = nullptr;
Window g_window = 0;
ErrorHandler g_previous_error_handler = nullptr;
bool g_probing = false;  // what the server says meanwhile is about a window it may not have
Sync g_sync = nullptr;
InternAtom g_intern_atom = nullptr;
GetWindowProperty g_get_window_property = nullptr;
Free g_free = nullptr;

// In place of Xlib's message on a lost connection.
extern "C" int OnIOError(Display*) {
  g_lost = true;
  return 0;
}

// In place of Xlib's exit(1): the call that met the loss returns, and so does every later one.
extern "C" void OnIOErrorExit(Display*, void*) { g_lost = true; }

// An error of a request: one that says the window is not there means another client destroyed
// it, and so does every later one (its textures and properties went with it); others are left to
// the handler before, SDL's, which leaves them to Xlib's.
extern "C" int OnError(Display* display, XErrorEvent* error) {
  if (g_probing) return 0;
  if (g_destroyed || ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
                      error->resourceid == g_window)) {
    g_destroyed = true;
    return 0;
  }
  return g_previous_error_handler != nullptr ? g_previous_error_handler(display, error) : 0;
}

// The server's note that the window is gone, which SDL does not pass on as an event of its own.
// The other events of the system's own kind, which only this watch asks for, go no further.
extern "C" int WatchSystemEvents(void*, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT) return 1;
  const SDL_SysWMmsg* message = event->syswm.msg;
  if (message != nullptr && message->subsystem == SDL_SYSWM_X11 &&
      message->msg.x11.event.type == DestroyNotify &&
      message->msg.x11.event.xdestroywindow.window == g_window) {
    g_destroyed = true;
  }
  return 0;
}

// A function of the Xlib that SDL has loaded; null when there is none.
void* XlibFunction(const char* name) {
  if (void* function = dlsym(RTLD_DEFAULT, name)) return function;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  void* function = xlib != nullptr ? dlsym(xlib, name) : nullptr;
  if (xlib != nullptr) dlclose(xlib);  // SDL keeps it loaded
  return function;
}

// A window's property of `type` as up to `limit` 32-bit items; empty when it has none.
template <typename Item>
std::vector<Item> Property(Window window, const char* name, Atom type, long limit) {
  std::vector<Item> items;
  const Atom property = g_intern_atom(g_display, name, True);
  if (property == None) return items;
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (g_get_window_property(g_display, window, property, 0, limit, False, type, &actual, &format,
                            &count, &after, &data) == Success &&
      data != nullptr && actual == type && format == 32) {
    // Items of format 32 come as longs, whatever a long's size.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i) items.push_back(static_cast<Item>(values[i]));
  }
  if (data != nullptr) g_free(data);
  return items;
}

#endif

}  // namespace

void WatchX11Connection([[maybe_unused]] SDL_Window* window) {
  g_lost = false;
  g_destroyed = false;
#if defined(SDL_VIDEO_DRIVER_X11)
  g_display = nullptr;
  g_window = 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  const auto set_exit =
      reinterpret_cast<SetIOErrorExitHandler>(XlibFunction("XSetIOErrorExitHandler"));
  const auto set_handler = reinterpret_cast<SetIOErrorHandler>(XlibFunction("XSetIOErrorHandler"));
  const auto set_error_handler =
      reinterpret_cast<SetErrorHandler>(XlibFunction("XSetErrorHandler"));
  g_sync = reinterpret_cast<Sync>(XlibFunction("XSync"));
  g_intern_atom = reinterpret_cast<InternAtom>(XlibFunction("XInternAtom"));
  g_get_window_property = reinterpret_cast<GetWindowProperty>(XlibFunction("XGetWindowProperty"));
  g_free = reinterpret_cast<Free>(XlibFunction("XFree"));
  // Without the exit handler (Xlib before 1.7) Xlib ends the program all the same; its own
  // message is then left as it is.
  if (set_exit == nullptr || set_handler == nullptr || set_error_handler == nullptr ||
      g_sync == nullptr || g_intern_atom == nullptr || g_get_window_property == nullptr ||
      g_free == nullptr) {
    return;
  }
  g_display = info.info.x11.display;
  g_window = info.info.x11.window;
  set_handler(OnIOError);
  set_exit(g_display, OnIOErrorExit, nullptr);
  // SDL sets a handler of its own when it starts, and others only for a moment, putting back the
  // one before.
  const ErrorHandler previous = set_error_handler(OnError);
  if (previous != OnError) g_previous_error_handler = previous;
  SDL_SetEventFilter(WatchSystemEvents, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
}

bool X11ConnectionLost() { return g_lost; }

bool X11WindowDestroyed() { return g_destroyed; }

int X11ConnectionFd() {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (g_display != nullptr && !g_lost) return ConnectionNumber(g_display);
#endif
  return -1;
}

bool X11WindowManagerMakesFullScreen() {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (g_display == nullptr || g_lost) return false;
  // A window manager names a window of its own on the root window and on that window itself; the
  // root's may be left over from one that has gone, whose window is then no more.
  g_probing = true;
  const Window root = DefaultRootWindow(g_display);
  const auto check = Property<Window>(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
  bool runs = check.size() == 1 &&
              Property<Window>(check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1) == check;
  if (runs) {
    const Atom full_screen = g_intern_atom(g_display, "_NET_WM_STATE_FULLSCREEN", True);
    const auto supported = Property<Atom>(root, "_NET_SUPPORTED", XA_ATOM, 4096);
    runs = full_screen != None &&
           std::find(supported.begin(), supported.end(), full_screen) != supported.end();
  }
  g_sync(g_display, False);
  g_probing = false;
  return runs;
#else
  return false;
#endif
}

void SyncX11() {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (g_display != nullptr && !g_lost) g_sync(g_display, False);
#endif
}

}  // namespace frontends
