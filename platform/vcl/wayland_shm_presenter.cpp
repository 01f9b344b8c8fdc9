#include "platform/vcl/wayland_shm_presenter.h"

#include <SDL_surface.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/vcl/frame_copy.h"
#include "platform/vcl/wayland_frame_watch.h"
#include "platform/vcl/window_size_limit.h"
#include "platform/win32/wayland_connection.h"

namespace vcl {
namespace {

constexpr int kBytesPerPixel = 4;
// A frame waits this long at most for the compositor to release a buffer; past it the frame is
// dropped (and counts as presented), so a compositor that holds every buffer stalls no loop.
constexpr int kReleaseWaitMs = 100;

// One wl_shm buffer in memory of its own (a memfd, mapped once).
struct ShmBuffer {
  wl_buffer* buffer = nullptr;
  void* memory = nullptr;
  std::size_t bytes = 0;
  int width = 0;
  int height = 0;
  bool busy = false;  // attached and not yet released by the compositor

  void Release() {
    if (buffer) wl_buffer_destroy(buffer);
    if (memory) munmap(memory, bytes);
    *this = ShmBuffer{};
  }
};

class WaylandPresenter final : public FramePresenter {
 public:
  WaylandPresenter(SDL_Window* window, wl_display* display, wl_surface* surface,
                   std::chrono::milliseconds unseenAfter)
      : window_(window), display_(display), watch_(unseenAfter) {
    // Everything of this presenter's lives on a queue of its own, so SDL's event loop never
    // dispatches its releases and callbacks, and waiting for them never runs SDL's handlers.
    queue_ = wl_display_create_queue(display_);
    surface_ = static_cast<wl_surface*>(wl_proxy_create_wrapper(surface));
    if (surface_) wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(surface_), queue_);
    surfaceVersion_ = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface));
  }
  WaylandPresenter(const WaylandPresenter&) = delete;
  WaylandPresenter& operator=(const WaylandPresenter&) = delete;
  ~WaylandPresenter() override {
    if (callback_) wl_callback_destroy(callback_);
    for (ShmBuffer& buffer : buffers_) buffer.Release();
    if (shm_) wl_shm_destroy(shm_);
    if (surface_) wl_proxy_wrapper_destroy(surface_);
    wl_display_flush(display_);
    if (queue_) wl_event_queue_destroy(queue_);
  }

  // Binds the display's wl_shm on the presenter's queue; false where there is none.
  bool Connect() {
    if (!queue_ || !surface_) return false;
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
    if (!wrapper) return false;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    if (!registry) return false;
    static const wl_registry_listener kListener{
        [](void* data, wl_registry* announcing, std::uint32_t name, const char* interface,
           std::uint32_t) {
          auto* self = static_cast<WaylandPresenter*>(data);
          if (!self->shm_ && std::strcmp(interface, wl_shm_interface.name) == 0) {
            self->shm_ =
                static_cast<wl_shm*>(wl_registry_bind(announcing, name, &wl_shm_interface, 1));
          }
        },
        [](void*, wl_registry*, std::uint32_t) {}};
    wl_registry_add_listener(registry, &kListener, this);
    const bool reached = wl_display_roundtrip_queue(display_, queue_) >= 0;
    wl_registry_destroy(registry);
    return reached && shm_;
  }

  bool Present(const std::uint32_t* pixels, int width, int height) override {
    int windowWidth = 0, windowHeight = 0;
    if (!Drawable(windowWidth, windowHeight)) return Healthy();
    // A buffer given out as frame memory is never written under its writer.
    if (out_) return Healthy();
    ShmBuffer* buffer = FreeBuffer(windowWidth, windowHeight);
    if (!buffer) return Healthy();
    if (width == windowWidth && height == windowHeight) {
      CopyFrameRows(buffer->memory, width * kBytesPerPixel, pixels, width, height);
    } else if (!Stretch(*buffer, pixels, width, height)) {
      return false;
    }
    return Commit(*buffer);
  }

  // The next free buffer of the window's size.
  std::uint32_t* FrameMemory(int width, int height) override {
    if (out_) return nullptr;
    int windowWidth = 0, windowHeight = 0;
    if (!Drawable(windowWidth, windowHeight)) return nullptr;
    if (width != windowWidth || height != windowHeight) return nullptr;
    ShmBuffer* buffer = FreeBuffer(width, height);
    if (!buffer) return nullptr;
    out_ = buffer;
    return static_cast<std::uint32_t*>(buffer->memory);
  }

  bool FinishFrameMemory(bool show) override {
    if (!out_) return false;
    ShmBuffer& buffer = *out_;
    out_ = nullptr;
    // Once out of sight, frames already under way are not shown either; the compositor asks
    // again when it wants them.
    if (!show || watch_.Hidden()) return Healthy();
    return Commit(buffer);
  }

  // The last buffer committed still holds its frame unless it went to another.
  bool ShowAgain() override {
    if (!last_ || last_ == out_) return false;
    int windowWidth = 0, windowHeight = 0;
    if (!Drawable(windowWidth, windowHeight)) return Healthy();
    if (last_->width != windowWidth || last_->height != windowHeight) return false;
    return Commit(*last_);
  }

  bool ShowColour(std::uint32_t colour) override {
    int windowWidth = 0, windowHeight = 0;
    if (!Drawable(windowWidth, windowHeight) || out_) return Healthy();
    ShmBuffer* buffer = FreeBuffer(windowWidth, windowHeight);
    if (!buffer) return Healthy();
    auto* pixels = static_cast<std::uint32_t*>(buffer->memory);
    std::fill(pixels, pixels + static_cast<std::size_t>(windowWidth) * windowHeight, colour);
    return Commit(*buffer);
  }

  bool Unseen() override {
    if (wl_display_dispatch_queue_pending(display_, queue_) < 0) EndIfLost();
    return watch_.Hidden();
  }

 private:
  static void OnRelease(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy = false; }
  static constexpr wl_buffer_listener kBufferListener{OnRelease};

  static void OnFrameDone(void* data, wl_callback* callback, std::uint32_t) {
    auto* self = static_cast<WaylandPresenter*>(data);
    wl_callback_destroy(callback);
    if (self->callback_ == callback) self->callback_ = nullptr;
    self->watch_.Answered();
  }
  static constexpr wl_callback_listener kFrameListener{OnFrameDone};

  // The window's size, when a frame can be shown in it now: not before SDL has given the
  // surface its role (committing a buffer earlier is a protocol error), not at a size beyond
  // the framework's bound, and not while the compositor is judged to show it nowhere.
  bool Drawable(int& width, int& height) {
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) return false;
    SDL_GetWindowSize(window_, &width, &height);
    if (!WindowSurfaceFits(width, height)) return false;
    return !Unseen();
  }

  // A lost connection ends the program where the presenter meets it, before a frame that
  // failed for it could be taken for a lost device and reported as one.
  void EndIfLost() const {
    if (win32::WaylandConnectionLost(display_)) win32::EndForLostWaylandConnection(display_);
  }

  // What a frame not shown for a passing reason reports: success, as the connection is sound.
  bool Healthy() const {
    EndIfLost();
    return true;
  }

  // A buffer of this size that the compositor does not hold, waiting a little for one to be
  // released; a free one of another size is made anew. nullptr when none comes in time.
  ShmBuffer* FreeBuffer(int width, int height) {
    using std::chrono::steady_clock;
    const steady_clock::time_point deadline =
        steady_clock::now() + std::chrono::milliseconds(kReleaseWaitMs);
    // What has arrived is taken first without waiting; only then is the compositor waited on.
    for (bool first = true;; first = false) {
      ShmBuffer* reusable = nullptr;
      // Round the ring from the buffer after the last one, so the newest frame stays intact
      // for ShowAgain as long as another buffer is free.
      const std::size_t start = last_ ? static_cast<std::size_t>(last_ - buffers_.data()) + 1 : 0;
      for (std::size_t i = 0; i < buffers_.size(); ++i) {
        ShmBuffer& buffer = buffers_[(start + i) % buffers_.size()];
        if (buffer.busy || &buffer == out_) continue;
        if (buffer.buffer && buffer.width == width && buffer.height == height) return &buffer;
        if (!reusable) reusable = &buffer;
      }
      if (reusable) return Remake(*reusable, width, height) ? reusable : nullptr;
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
      if (!first && left.count() <= 0) return nullptr;
      if (!Dispatch(first ? 0 : static_cast<int>(left.count()))) {
        EndIfLost();
        return nullptr;
      }
    }
  }

  bool Remake(ShmBuffer& buffer, int width, int height) {
    if (&buffer == last_) last_ = nullptr;
    buffer.Release();
    const std::size_t stride = static_cast<std::size_t>(width) * kBytesPerPixel;
    const std::size_t bytes = stride * static_cast<std::size_t>(height);
    const int fd = memfd_create("frame", MFD_CLOEXEC);
    if (fd < 0) return false;
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
      close(fd);
      return false;
    }
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
      close(fd);
      return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(bytes));
    // The buffer keeps the pool's memory; neither the pool nor the descriptor is needed after.
    wl_buffer* made = wl_shm_pool_create_buffer(
        pool, 0, width, height, static_cast<std::int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    if (!made) {
      munmap(memory, bytes);
      return false;
    }
    buffer.buffer = made;
    buffer.memory = memory;
    buffer.bytes = bytes;
    buffer.width = width;
    buffer.height = height;
    wl_buffer_add_listener(made, &kBufferListener, &buffer);
    return true;
  }

  // SDL's scaling blit from the frame into the buffer, as the window surface would stretch it.
  static bool Stretch(ShmBuffer& buffer, const std::uint32_t* pixels, int width, int height) {
    // SDL only reads from the source of a blit, whatever the signature says.
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height, 32,
                                           width * kBytesPerPixel, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormatFrom(buffer.memory, buffer.width, buffer.height, 32,
                                           buffer.width * kBytesPerPixel, SDL_PIXELFORMAT_RGB888);
    const bool drawn = source && target && SDL_BlitScaled(source, nullptr, target, nullptr) == 0;
    SDL_FreeSurface(source);
    SDL_FreeSurface(target);
    return drawn;
  }

  bool Commit(ShmBuffer& buffer) {
    wl_surface_attach(surface_, buffer.buffer, 0, 0);
    if (surfaceVersion_ >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
      wl_surface_damage_buffer(surface_, 0, 0, buffer.width, buffer.height);
    } else {
      wl_surface_damage(surface_, 0, 0, buffer.width, buffer.height);
    }
    if (watch_.Committing(FrameCallbackWatch::Clock::now())) {
      if (callback_) wl_callback_destroy(callback_);
      callback_ = wl_surface_frame(surface_);
      if (callback_) wl_callback_add_listener(callback_, &kFrameListener, this);
    }
    wl_surface_commit(surface_);
    buffer.busy = true;
    last_ = &buffer;
    return Flush();
  }

  // Sends what is queued; a full socket (a compositor that reads slowly) is waited on briefly.
  bool Flush() {
    while (wl_display_flush(display_) < 0) {
      if (errno != EAGAIN) {
        EndIfLost();
        return false;
      }
      pollfd writable{wl_display_get_fd(display_), POLLOUT, 0};
      if (poll(&writable, 1, kReleaseWaitMs) <= 0) return Healthy();
    }
    return true;
  }

  // Takes what the compositor has sent for this queue, waiting up to `timeoutMs` for more.
  bool Dispatch(int timeoutMs) {
    while (wl_display_prepare_read_queue(display_, queue_) != 0) {
      if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return false;
    }
    if (!Flush()) {
      wl_display_cancel_read(display_);
      return false;
    }
    pollfd readable{wl_display_get_fd(display_), POLLIN, 0};
    if (poll(&readable, 1, timeoutMs) > 0) {
      if (wl_display_read_events(display_) < 0) return false;
    } else {
      wl_display_cancel_read(display_);
    }
    return wl_display_dispatch_queue_pending(display_, queue_) >= 0;
  }

  SDL_Window* window_;
  wl_display* display_;
  wl_event_queue* queue_ = nullptr;
  wl_surface* surface_ = nullptr;  // SDL's surface, its events on this presenter's queue
  std::uint32_t surfaceVersion_ = 0;
  wl_shm* shm_ = nullptr;
  wl_callback* callback_ = nullptr;  // the outstanding frame callback
  FrameCallbackWatch watch_;
  std::array<ShmBuffer, 3> buffers_;
  ShmBuffer* last_ = nullptr;  // the buffer committed last
  ShmBuffer* out_ = nullptr;   // the buffer given out as frame memory
};

}  // namespace

std::unique_ptr<FramePresenter> CreateWaylandSharedMemoryPresenter(
    SDL_Window* window, std::chrono::milliseconds unseenAfter) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) {
    return nullptr;
  }
  if (!info.info.wl.display || !info.info.wl.surface) return nullptr;
  auto presenter = std::make_unique<WaylandPresenter>(window, info.info.wl.display,
                                                      info.info.wl.surface, unseenAfter);
  if (!presenter->Connect()) return nullptr;
  return presenter;
}

}  // namespace vcl
