#include "platform/vcl/sdl_event_translator.h"

#include "platform/vcl/sdl_key_codes.h"

namespace vcl {
namespace {

WindowEvent Event(WindowEventKind kind) {
  return WindowEvent{kind};
}

}  // namespace

std::optional<WindowEvent> SdlEventTranslator::Translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      return Event(WindowEventKind::CloseRequested);
    case SDL_KEYDOWN:
      // SDL gives a key no window while it has not yet taken in a focus change (up to 200 ms
      // on X11, as after a message box); the key still came to the one window there is.
      if (event.key.windowID != 0 && !ForThisWindow(event.key.windowID)) return std::nullopt;
      return WindowEvent{WindowEventKind::KeyDown, VirtualKeyCode(event.key.keysym.sym),
                         ShiftState(event.key.keysym.mod)};
    case SDL_WINDOWEVENT:
      if (!ForThisWindow(event.window.windowID)) return std::nullopt;
      return TranslateWindowEvent(event.window);
    default:
      return std::nullopt;
  }
}

std::optional<WindowEvent> SdlEventTranslator::TranslateWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SHOWN:
      return MapShown();
    case SDL_WINDOWEVENT_EXPOSED:
      return MapExposed();
    case SDL_WINDOWEVENT_HIDDEN:
      return MapHidden();
    case SDL_WINDOWEVENT_MINIMIZED:
      return MapMinimized();
    case SDL_WINDOWEVENT_RESTORED:
      return MapRestored();
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      return Event(WindowEventKind::FocusGained);
    case SDL_WINDOWEVENT_CLOSE:
      return Event(WindowEventKind::CloseRequested);
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      return Event(WindowEventKind::Resized);
    default:
      return std::nullopt;
  }
}

// Being mapped again after an unmap is how a restore arrives where the window is unmapped to
// minimise it (X11: SHOWN, then RESTORED).
std::optional<WindowEvent> SdlEventTranslator::MapShown() {
  if (minimized_) return MapRestored();
  return MapExposed();
}

std::optional<WindowEvent> SdlEventTranslator::MapExposed() {
  if (shown_) return std::nullopt;
  shown_ = true;
  return Event(WindowEventKind::Shown);
}

// Unmapping a shown window is how a minimise arrives on X11 (HIDDEN, then MINIMIZED).
std::optional<WindowEvent> SdlEventTranslator::MapHidden() {
  if (!shown_) return std::nullopt;
  return MapMinimized();
}

std::optional<WindowEvent> SdlEventTranslator::MapMinimized() {
  if (minimized_) return std::nullopt;
  minimized_ = true;
  return Event(WindowEventKind::Minimized);
}

// RESTORED also ends a maximised state; only a return from minimised is an application restore.
std::optional<WindowEvent> SdlEventTranslator::MapRestored() {
  if (!minimized_) return std::nullopt;
  minimized_ = false;
  return Event(WindowEventKind::Restored);
}

}  // namespace vcl
