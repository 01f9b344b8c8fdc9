// The framework's windowing over SDL2: one main window and its event stream.
#include <SDL.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/vcl/backend.h"
#include "platform/vcl/filtered_stderr.h"
#include "platform/vcl/sdl_event_translator.h"
#include "platform/vcl/sdl_video_driver.h"
#include "platform/vcl/sdl_window.h"
#include "platform/vcl/svg_icon.h"
#include "platform/vcl/wayland_window_flags.h"
#include "platform/vcl/window_size_limit.h"
#include "platform/vcl/x11_main_window.h"
#include "platform/win32/wayland_connection.h"

namespace vcl {
namespace {

void SetIcon(SDL_Window* window) {
  static const std::optional<IconImage> icon = DrawSvgIcon(PackagedIconSvg());
  if (!icon) return;
  // SDL copies the pixels, and reads the surface only.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(icon->argb.data()), icon->width, icon->height, 32, icon->width * 4,
      SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

class SdlBackend final : public Backend {
 public:
  SdlBackend() = default;
  ~SdlBackend() override {
    DestroyMainWindow();
    waylandFlags_.Release();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  bool CreateMainWindow(const std::string& caption, int clientWidth, int clientHeight) override {
    if (window_) return true;
    const auto create = [&](Uint32 extra) {
      return SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              std::max(1, BoundedWindowSide(clientWidth)),
                              std::max(1, BoundedWindowSide(clientHeight)),
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | extra);
    };
    // Without the flags that spare a GL driver the window still works, only heavier.
    const Uint32 extra = waylandFlags_.Flags();
    window_ = create(extra);
    if (!window_ && extra) window_ = create(0);
    if (!window_) return false;
    MakeTopLevel(window_);
    SetIcon(window_);
    // Window managers and SDL's own resizing keep to this; sizes beyond it that still arrive
    // are bounded where they are read (SdlWindow, the presenters).
    SDL_SetWindowMaximumSize(window_, kMaxWindowSide, kMaxWindowSide);
    handle_ = std::make_unique<SdlWindow>(window_);
    wayland_ = win32::WaylandDisplayOf(window_);
    translator_ = SdlEventTranslator(SDL_GetWindowID(window_));
    return true;
  }

  // Without a window manager nobody hands out focus, so the window asks for it itself. A window
  // already destroyed by another client stays as it is; its destruction ends the program.
  void ShowMainWindow() override {
    if (!window_ || WindowGone(window_)) return;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
    if (handle_) handle_->Repaint();
  }

  void DestroyMainWindow() override {
    handle_.reset();
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
    wayland_ = nullptr;
  }

  void SetCaption(const std::string& caption) override {
    if (window_) SDL_SetWindowTitle(window_, caption.c_str());
  }

  HWND Handle() override { return handle_.get(); }

  // Asking the window system for news takes a few system calls (about 5 us under X), a share
  // of a frame worth saving at thousands of frames a second, while an event a millisecond late
  // goes unnoticed: the system is asked at most once per millisecond. Events SDL already
  // holds, those it queues itself included, are delivered at once.
  bool PollEvent(WindowEvent& event) override {
    if (UnseenChanged(event)) return true;
    if (waited_) {
      const SDL_Event first = *waited_;
      waited_.reset();
      if (Deliver(first, event)) return true;
    }
    const Uint64 now = SDL_GetTicks64();
    if (now != lastPump_) {
      SDL_PumpEvents();
      lastPump_ = now;
      EndIfConnectionLost();
    }
    SDL_Event next;
    while (SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
      if (Deliver(next, event)) return true;
    }
    return false;
  }

  // SDL2 cannot wait without taking the event, so it is kept for the next PollEvent.
  void WaitEvent() override {
    if (waited_) return;
    SDL_Event next;
    if (!wayland_) {
      if (SDL_WaitEvent(&next)) waited_ = next;
      return;
    }
    // On Wayland neither the compositor's answer that ends an unseen spell nor a lost
    // connection is an SDL event (SDL's waits then return at once with nothing): both are
    // looked for between waits of a tenth of a second.
    while (!SDL_WaitEventTimeout(&next, kWaylandLookMs)) {
      EndIfConnectionLost();
      if (unseen_ && handle_ && handle_->Unseen() != unseen_) return;
    }
    waited_ = next;
  }

 private:
  static constexpr int kWaylandLookMs = 100;

  void EndIfConnectionLost() {
    if (win32::WaylandConnectionLost(wayland_)) win32::EndForLostWaylandConnection(wayland_);
  }

  // Where the window system never reports a minimise (Wayland), the presenter's judgement that
  // the compositor no longer shows the window stands in for one, and its end for a restore.
  bool UnseenChanged(WindowEvent& event) {
    if (!handle_) return false;
    const bool unseen = handle_->Unseen();
    if (unseen == unseen_) return false;
    unseen_ = unseen;
    event = WindowEvent{unseen ? WindowEventKind::Minimized : WindowEventKind::Restored};
    return true;
  }

  bool Deliver(const SDL_Event& sdlEvent, WindowEvent& event) {
    // SDL's word of a lost Wayland connection is a quit, which would end the program as a
    // close does, as a success.
    if (sdlEvent.type == SDL_QUIT) EndIfConnectionLost();
    // A window destroyed by another client cannot be shown again: the program ends as if it
    // had been closed.
    if (window_ && WindowDestroyed(sdlEvent, window_)) {
      event = WindowEvent{WindowEventKind::CloseRequested};
      return true;
    }
    // The window system keeps no picture of the window: what an exposure uncovered is drawn
    // again, as the platform's default window procedure would.
    if (handle_ && sdlEvent.type == SDL_WINDOWEVENT &&
        sdlEvent.window.event == SDL_WINDOWEVENT_EXPOSED &&
        sdlEvent.window.windowID == SDL_GetWindowID(window_))
      handle_->Repaint();
    const std::optional<WindowEvent> translated = translator_.Translate(sdlEvent);
    if (translated) event = *translated;
    return translated.has_value();
  }

  WaylandWindowFlags waylandFlags_;  // outlives the window made with its flags
  SDL_Window* window_ = nullptr;
  wl_display* wayland_ = nullptr;  // the window's display, on Wayland
  std::unique_ptr<SdlWindow> handle_;
  SdlEventTranslator translator_;
  std::optional<SDL_Event> waited_;
  bool unseen_ = false;           // the presenter's judgement at the last look
  Uint64 lastPump_ = ~Uint64{0};  // SDL's millisecond count at the last pump
};

std::string InitialiseVideo() {
  // The native framebuffer is several times faster than SDL's texture-backed one under plain X,
  // and it leaves the window free for a renderer, so both present paths can be measured.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const char* display = SDL_getenv("DISPLAY");
  const char* waylandDisplay = SDL_getenv("WAYLAND_DISPLAY");
  // Probing for Wayland where nothing asks for it has the Wayland library complain about
  // XDG_RUNTIME_DIR, which says nothing about why there is no display.
  int initialised = -1;
  WithoutStandardErrorLines({"XDG_RUNTIME_DIR"},
                            [&] { initialised = SDL_InitSubSystem(SDL_INIT_VIDEO); });
  if (initialised != 0)
    return NoDisplayReason(display, waylandDisplay) + " (" + SDL_GetError() + ")";
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string reason = HeadlessFallbackReason(
      driver ? driver : "", SDL_GetHint(SDL_HINT_VIDEODRIVER), display, waylandDisplay);
  if (!reason.empty()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return reason;
  }
  TolerateGoneWindowErrors();
  WatchForDestruction();
  return {};
}

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend(std::string& error) {
  error = InitialiseVideo();
  if (!error.empty()) return nullptr;
  return std::make_unique<SdlBackend>();
}

}  // namespace vcl
