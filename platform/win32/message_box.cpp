#include "platform/win32/message_box.h"

#include <SDL.h>

#include <cstdio>

#include "platform/win32/win32_types.h"

namespace win32 {
namespace {

bool ShowSdlBox(SDL_Window* owner, const char* text, const char* caption) {
  // SDL counts subsystem users, so this neither disturbs nor depends on a running window.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const SDL_MessageBoxButtonData okButton{
      SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK,
      "OK"};
  const SDL_MessageBoxData box{0, owner, caption, text, 1, &okButton, nullptr};
  int pressed = 0;
  const bool shown = SDL_ShowMessageBox(&box, &pressed) == 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return shown;
}

void WriteToStandardError(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
}

}  // namespace

int ShowModalMessageBox(SDL_Window* owner, const char* text, const char* caption) {
  const char* safeText = text ? text : "";
  const char* safeCaption = caption ? caption : "";
  if (!ShowSdlBox(owner, safeText, safeCaption)) WriteToStandardError(safeText, safeCaption);
  return IDOK;
}

}  // namespace win32
