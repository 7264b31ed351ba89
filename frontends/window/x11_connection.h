#pragma once

// The window's connection to an X server, watched: Xlib's own answer to a server that goes away
// (an English line on the standard error and exit(1) from within whatever call found it) becomes
// a note that the window reads in its event wait, so that the program ends as any front-end does,
// with its own message; so does a window that another client destroys (Xlib's answer to the
// errors that follow is the same line and exit). And what the window's wait and its full screen
// need to know of the server that SDL does not tell.

struct SDL_Window;

namespace frontends {

// Starts watching the X connection of `window`, when SDL shows it through X11; nothing otherwise.
// Xlib is reached through the copy SDL has loaded: the window's module does not link it.
void WatchX11Connection(SDL_Window* window);

// True once the X server of a watched window has gone away. Every Xlib call returns at once from
// then on.
bool X11ConnectionLost();

// True once another client has destroyed the watched window (xdotool windowclose, a window
// manager's kill): what the server then says about it is taken as that end, not printed.
bool X11WindowDestroyed();

// The descriptor of the watched window's connection, readable when the server has sent something;
// -1 when no window is watched. What Xlib has already read is not on it: the wait looks only once
// SDL has taken every event Xlib holds.
int X11ConnectionFd();

// Whether a window manager runs that makes a window full screen when asked to (the freedesktop
// full-screen state among what it supports); false on a bare X server, where nothing answers the
// request, and where no window is watched.
bool X11WindowManagerMakesFullScreen();

// Waits until the server has answered every request sent so far, so that its errors about them
// reach the watch while it holds: before SDL_Quit puts Xlib's own handler back.
void SyncX11();

}  // namespace frontends
