// What the main window needs from X11 beyond what SDL does: X errors about windows that are gone
// kept harmless, an ordinary top-level window, and word of the window's destruction by another
// client. Each does nothing where SDL does not run on X11.
#pragma once

#include <SDL_events.h>
#include <SDL_video.h>

namespace vcl {

// From now on X errors about windows that have gone (a window manager's frame destroyed under
// an event SDL is still handling, a window destroyed by another client) are ignored; every other
// X error goes on to the handler in force before (for SDL, Xlib's, which ends the program), and a
// lost connection still ends it at once. Process-wide, as Xlib's handlers are; safe to call again.
void TolerateGoneWindowErrors();

// Makes a newly created, still hidden window an ordinary top-level window: SDL marks its
// windows transient for the root, which window managers take for dialogs (twm leaves them without
// a title bar).
void MakeTopLevel(SDL_Window* window);

// SDL_DestroyWindow, with the errors it raises (a window already destroyed by another client)
// taken while the handler above is still in force: SDL would only meet them as it closes the
// display, after putting Xlib's own handler back.
void DestroyWindow(SDL_Window* window);

// Has SDL hand over the X events it reads (as SDL_SYSWMEVENT), so that WindowDestroyed can see
// the window's end.
void WatchForDestruction();

// Whether the server no longer has `window` (destroyed by another client). SDL would wait
// forever for a window that is gone to be mapped, so it is asked before showing it.
bool WindowGone(SDL_Window* window);

// True for the X event that reports `window` destroyed.
bool WindowDestroyed(const SDL_Event& event, SDL_Window* window);

}  // namespace vcl
