// The modal message box drawn with Xlib: transient for its owner, centred over it and entirely
// on screen, kept above it, its title shown in its body too; dismissed by Return, Enter, Space
// or Escape pressed while it has the focus, its OK button or the window manager's close, after
// which the focus goes back to the owner. The wait also ends when a descriptor becomes readable.
#pragma once

#include "platform/win32/box_way.h"

namespace win32 {

// A BoxWay: Unavailable off X11, without a display or without a font.
BoxOutcome ShowX11MessageBox(SDL_Window* owner, const char* text, const char* caption,
                             int wakeDescriptor);

}  // namespace win32
