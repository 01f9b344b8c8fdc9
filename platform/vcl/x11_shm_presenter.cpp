#include "platform/vcl/x11_shm_presenter.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <array>
#include <cstdint>

#include "platform/vcl/frame_copy.h"
#include "platform/vcl/window_size_limit.h"

namespace vcl {
namespace {

// Attaching fails with an X error on a server that cannot reach this process's memory; Xlib's
// default handler would end the program, so the error is caught while attaching only.
bool attachFailed = false;
int NoteAttachError(Display*, XErrorEvent*) {
  attachFailed = true;
  return 0;
}

// One shared-memory image of a given size on the presenter's connection.
class SharedImage {
 public:
  SharedImage() = default;
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;
  ~SharedImage() { Release(); }

  bool Create(Display* display, Visual* visual, int depth, int width, int height) {
    display_ = display;
    image_ =
        XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment_,
                        static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image_ || !HoldsFramePixels(image_)) return false;
    const auto bytes = static_cast<std::size_t>(image_->bytes_per_line) * height;
    segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment_.shmid < 0) return false;
    void* memory = shmat(segment_.shmid, nullptr, 0);
    // Marked for removal at once: the segment goes when the last process lets go of it, even
    // if this one is killed.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (memory == reinterpret_cast<void*>(-1)) return false;
    segment_.shmaddr = image_->data = static_cast<char*>(memory);
    segment_.readOnly = False;
    attachFailed = false;
    XErrorHandler previous = XSetErrorHandler(NoteAttachError);
    const Bool sent = XShmAttach(display, &segment_);
    XSync(display, False);
    XSetErrorHandler(previous);
    attached_ = sent && !attachFailed;
    return attached_;
  }

  XImage* Image() const { return image_; }
  ShmSeg Segment() const { return segment_.shmseg; }

 private:
  static bool HoldsFramePixels(const XImage* image) {
    const bool littleEndian = SDL_BYTEORDER == SDL_LIL_ENDIAN;
    return image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
           image->green_mask == 0x00FF00 && image->blue_mask == 0x0000FF &&
           image->byte_order == (littleEndian ? LSBFirst : MSBFirst);
  }

  void Release() {
    if (attached_) {
      XShmDetach(display_, &segment_);
      XSync(display_, False);
    }
    if (image_ && image_->data) shmdt(image_->data);
    if (image_) {
      image_->data = nullptr;
      XDestroyImage(image_);
    }
    image_ = nullptr;
    attached_ = false;
  }

  Display* display_ = nullptr;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool attached_ = false;
};

class SharedMemoryPresenter final : public FramePresenter {
 public:
  SharedMemoryPresenter(SDL_Window* window, Display* display, Window target)
      : window_(window), display_(display), target_(target) {
    gc_ = XCreateGC(display_, target_, 0, nullptr);
    completion_ = XShmGetEventBase(display_) + ShmCompletion;
  }
  SharedMemoryPresenter(const SharedMemoryPresenter&) = delete;
  SharedMemoryPresenter& operator=(const SharedMemoryPresenter&) = delete;
  ~SharedMemoryPresenter() override {
    Settle();
    for (auto& image : images_) image.reset();
    XFreeGC(display_, gc_);
    XCloseDisplay(display_);
  }

  // Two images of the frame's size; false where they cannot be made (a server that cannot
  // reach this process's memory, a window whose pixels are not 0x00RRGGBB words).
  bool Fit(int width, int height) {
    if (width == width_ && height == height_ && images_[0]) return true;
    Settle();
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, target_, &attributes)) return false;
    for (auto& image : images_) {
      image = std::make_unique<SharedImage>();
      if (!image->Create(display_, attributes.visual, attributes.depth, width, height)) {
        for (auto& made : images_) made.reset();
        width_ = height_ = 0;
        return false;
      }
    }
    width_ = width;
    height_ = height;
    return true;
  }

  bool Present(const std::uint32_t* pixels, int width, int height) override {
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    if (!WindowSurfaceFits(windowWidth, windowHeight)) return true;
    // An image given out as frame memory is never made anew under its writer.
    const bool keepImages = out_ && (width != width_ || height != height_);
    if (width != windowWidth || height != windowHeight || keepImages)
      return Stretch(pixels, width, height);
    if (!Fit(width, height)) return false;
    const std::size_t next = (last_ + 1) % images_.size();
    WaitFor(next);
    XImage* image = images_[next]->Image();
    CopyFrameRows(image->data, image->bytes_per_line, pixels, width, height);
    Put(next);
    last_ = next;
    stretched_ = false;
    return true;
  }

  // The next image, once the server has taken the frame before out of it.
  std::uint32_t* FrameMemory(int width, int height) override {
    if (out_) return nullptr;
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    if (width != windowWidth || height != windowHeight || !WindowSurfaceFits(width, height))
      return nullptr;
    if (!Fit(width, height)) return nullptr;
    const std::size_t next = (last_ + 1) % images_.size();
    XImage* image = images_[next]->Image();
    if (image->bytes_per_line != width * static_cast<int>(sizeof(std::uint32_t))) return nullptr;
    WaitFor(next);
    out_ = true;
    outIndex_ = next;
    return reinterpret_cast<std::uint32_t*>(image->data);
  }

  bool FinishFrameMemory(bool show) override {
    if (!out_) return false;
    out_ = false;
    if (!show) return true;
    Put(outIndex_);
    last_ = outIndex_;
    stretched_ = false;
    return true;
  }

  bool ShowAgain() override {
    if (stretched_) return surface_ && surface_->ShowAgain();
    if (!images_[last_]) return false;
    WaitFor(last_);
    Put(last_);
    return true;
  }

  void Settle() override {
    if (!pending_[0] && !pending_[1]) return;
    XSync(display_, False);
    TakeCompletions();
    pending_ = {false, false};
  }

 private:
  // Another size goes through SDL's surface, which blits with stretching; the frames put before
  // it must land first or they would cover it.
  bool Stretch(const std::uint32_t* pixels, int width, int height) {
    Settle();
    if (!surface_) surface_ = CreateSurfacePresenter(window_);
    stretched_ = true;
    return surface_->Present(pixels, width, height);
  }

  void Put(std::size_t index) {
    XShmPutImage(display_, target_, gc_, images_[index]->Image(), 0, 0, 0, 0,
                 static_cast<unsigned>(width_), static_cast<unsigned>(height_), True);
    XFlush(display_);
    pending_[index] = true;
  }

  // The server's reports that have arrived; a wait only when the image is still being read.
  void WaitFor(std::size_t index) {
    TakeCompletions();
    if (pending_[index]) Settle();
  }

  void TakeCompletions() {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != completion_) continue;
      const auto& done = reinterpret_cast<const XShmCompletionEvent&>(event);
      for (std::size_t i = 0; i < images_.size(); ++i) {
        if (images_[i] && images_[i]->Segment() == done.shmseg) pending_[i] = false;
      }
    }
  }

  SDL_Window* window_;
  Display* display_;  // a connection of the presenter's own, so SDL's event loop never takes
                      // the server's completion reports
  Window target_;
  GC gc_;
  int completion_ = 0;
  std::array<std::unique_ptr<SharedImage>, 2> images_;
  std::array<bool, 2> pending_{false, false};
  std::size_t last_ = 1;
  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<FramePresenter> surface_;
  bool stretched_ = false;
  bool out_ = false;  // images_[outIndex_] is being written as frame memory
  std::size_t outIndex_ = 0;
};

}  // namespace

std::unique_ptr<FramePresenter> CreateX11SharedMemoryPresenter(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  Display* display = XOpenDisplay(XDisplayString(info.info.x11.display));
  if (!display) return nullptr;
  if (!XShmQueryExtension(display)) {
    XCloseDisplay(display);
    return nullptr;
  }
  auto presenter = std::make_unique<SharedMemoryPresenter>(window, display, info.info.x11.window);
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (WindowSurfaceFits(width, height) && !presenter->Fit(width, height)) return nullptr;
  return presenter;
}

}  // namespace vcl
