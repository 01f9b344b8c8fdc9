// Turns SDL's event stream into the framework's window events. Keeps the little state that
// needs: whether the window has been shown and whether it is minimised, so that a restore from
// maximised or a repeated map is not mistaken for an application restore.
#pragma once

#include <SDL_events.h>

#include <optional>

#include "platform/vcl/backend.h"

namespace vcl {

class SdlEventTranslator {
 public:
  // Events of other windows are dropped; 0 accepts events of any window.
  explicit SdlEventTranslator(Uint32 windowId = 0) : windowId_(windowId) {}

  // The framework's event for `event`, or nothing for events it does not know.
  std::optional<WindowEvent> Translate(const SDL_Event& event);

 private:
  std::optional<WindowEvent> TranslateWindowEvent(const SDL_WindowEvent& event);
  std::optional<WindowEvent> MapShown();
  std::optional<WindowEvent> MapHidden();
  std::optional<WindowEvent> MapMinimized();
  std::optional<WindowEvent> MapRestored();
  std::optional<WindowEvent> MapExposed();
  bool ForThisWindow(Uint32 windowId) const { return windowId_ == 0 || windowId == windowId_; }

  Uint32 windowId_;
  bool shown_ = false;
  bool minimized_ = false;
};

}  // namespace vcl
