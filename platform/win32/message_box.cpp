#include "platform/win32/message_box.h"

#include <SDL.h>

#include <cstdio>

#include "platform/win32/signal_wakeup.h"
#include "platform/win32/wayland_message_box.h"
#include "platform/win32/win32_types.h"
#include "platform/win32/x11_message_box.h"

namespace win32 {
namespace {

bool ShowSdlBox(SDL_Window* owner, const char* text, const char* caption) {
  const SDL_MessageBoxButtonData okButton{
      SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK,
      "OK"};
  const SDL_MessageBoxData box{0, owner, caption, text, 1, &okButton, nullptr};
  int pressed = 0;
  return SDL_ShowMessageBox(&box, &pressed) == 0;
}

void WriteToStandardError(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
}

// A quit already on its way (SIGINT or SIGTERM before the box) ends the program at the next
// turn of the message loop; a box now would only hold it up.
bool QuitPending() {
  SDL_PumpEvents();
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
}

void ShowBox(SDL_Window* owner, const char* text, const char* caption, int wakeDescriptor) {
  switch (ShowX11MessageBox(owner, text, caption, wakeDescriptor)) {
    case BoxOutcome::Dismissed:
    case BoxOutcome::Woken:
      return;
    case BoxOutcome::Unavailable:
      if (ShowWaylandMessageBox(owner, text, caption, wakeDescriptor) != BoxOutcome::Unavailable)
        return;
      if (!ShowSdlBox(owner, text, caption)) WriteToStandardError(text, caption);
      return;
  }
}

}  // namespace

int ShowModalMessageBox(SDL_Window* owner, const char* text, const char* caption) {
  const char* safeText = text ? text : "";
  const char* safeCaption = caption ? caption : "";
  // SDL counts subsystem users, so this neither disturbs nor depends on a running window.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    WriteToStandardError(safeText, safeCaption);
    return IDOK;
  }
  {
    // Set up before the check, so a signal is either seen by it or wakes the box.
    SignalWakeup wakeup;
    if (!QuitPending()) ShowBox(owner, safeText, safeCaption, wakeup.Descriptor());
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return IDOK;
}

}  // namespace win32
