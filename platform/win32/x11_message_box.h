// The modal message box drawn with Xlib: transient for its owner, centred over it and entirely
// on screen, kept above it; dismissed by Return, Enter, Space, Escape, its OK button or the
// window manager's close. The wait also ends when a descriptor becomes readable.
#pragma once

struct SDL_Window;

namespace win32 {

enum class BoxOutcome {
  Dismissed,    // the user dismissed it, or the display went away
  Woken,        // `wakeDescriptor` became readable first
  Unavailable,  // no box could be shown this way (not on X11, no display or no font)
};

// `owner` may be null; `wakeDescriptor` may be -1 for none.
BoxOutcome ShowX11MessageBox(SDL_Window* owner, const char* text, const char* caption,
                             int wakeDescriptor);

}  // namespace win32
