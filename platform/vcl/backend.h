// What the application framework needs from the windowing system: one top-level window and a
// stream of events. The real backing runs over SDL2; tests script a fake one.
#pragma once

#include <memory>
#include <string>

#include "platform/win32/win32_types.h"

namespace vcl {

enum class WindowEventKind {
  KeyDown,         // `key` holds the virtual key code, `shift` the modifier state
  Minimized,       // the window was minimised (iconified or unmapped)
  Restored,        // the window came back from being minimised
  FocusGained,     // the window became the active window
  Shown,           // the window was first mapped on screen
  CloseRequested,  // the user asked to close the window
  Resized,         // the client area changed size
};

// Modifier bits of a key event (the framework's TShiftState).
enum ShiftBits : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };

struct WindowEvent {
  WindowEventKind kind;
  WORD key = 0;
  unsigned shift = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Creates the main window, hidden, with this client size, centred on the desktop, resizable.
  // Returns false when no window can be created.
  virtual bool CreateMainWindow(const std::string& caption, int clientWidth, int clientHeight) = 0;
  virtual void ShowMainWindow() = 0;
  virtual void DestroyMainWindow() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // The window as the device sees it; nullptr before creation.
  virtual HWND Handle() = 0;

  // Takes the next pending event without waiting; false when none is pending.
  virtual bool PollEvent(WindowEvent& event) = 0;
  // Blocks until an event is pending.
  virtual void WaitEvent() = 0;
};

// The SDL2 backing. Fails (nullptr, with a one-line reason in `error`) when no real display can
// be opened and SDL would silently fall back to a headless driver nobody asked for.
std::unique_ptr<Backend> CreateSdlBackend(std::string& error);

}  // namespace vcl
