#pragma once

// The window's connection to an X server, watched: Xlib's own answer to a server that goes away
// (an English line on the standard error and exit(1) from within whatever call found it) becomes
// a note that the window reads in its event wait, so that the program ends as any front-end does,
// with its own message.

struct SDL_Window;

namespace display {

// Starts watching the X connection of `window`, when SDL shows it through X11; nothing otherwise.
// Xlib is reached through the copy SDL has loaded: the program does not link it.
void WatchX11Connection(SDL_Window* window);

// True once the X server of a watched window has gone away. Every Xlib call returns at once from
// then on.
bool X11ConnectionLost();

}  // namespace display
