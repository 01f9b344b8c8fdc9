// The modal message box: one "OK" button, no icon, over SDL; standard error where no box can be
// shown, so a report is never lost.
#pragma once

struct SDL_Window;

namespace win32 {

// Shows `text` under the title `caption`, owned by `owner` (may be null), and waits until it is
// dismissed (Return and Escape both do). Returns IDOK.
int ShowModalMessageBox(SDL_Window* owner, const char* text, const char* caption);

}  // namespace win32
