#include "platform/vcl/sdl_presenters.h"

#include <SDL_render.h>
#include <SDL_surface.h>

#include "platform/vcl/frame_copy.h"
#include "platform/vcl/window_size_limit.h"

namespace vcl {
namespace {

// 0x00RRGGBB in a 32-bit word is SDL's RGB888.
constexpr Uint32 kFrameFormat = SDL_PIXELFORMAT_RGB888;
constexpr int kBytesPerPixel = 4;

class SurfacePresenter final : public FramePresenter {
 public:
  explicit SurfacePresenter(SDL_Window* window) : window_(window) {}

  bool Present(const std::uint32_t* pixels, int width, int height) override {
    // SDL would size the surface from the window in int arithmetic that overflows.
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    if (!WindowSurfaceFits(windowWidth, windowHeight)) return true;
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) return false;
    if (target->w == 0 || target->h == 0) return true;
    const bool drawn = CanCopyRows(target, width, height) ? CopyRows(target, pixels, width, height)
                                                          : Blit(target, pixels, width, height);
    return drawn && SDL_UpdateWindowSurface(window_) == 0;
  }

  // The surface still holds the last frame.
  bool ShowAgain() override {
    return SDL_GetWindowSurface(window_) && SDL_UpdateWindowSurface(window_) == 0;
  }

 private:
  static bool CanCopyRows(const SDL_Surface* target, int width, int height) {
    return target->w == width && target->h == height && target->format->format == kFrameFormat;
  }

  // Same size and format: the rows go straight into the surface, no intermediate copy.
  static bool CopyRows(SDL_Surface* target, const std::uint32_t* pixels, int width, int height) {
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
    CopyFrameRows(target->pixels, target->pitch, pixels, width, height);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    return true;
  }

  static bool Blit(SDL_Surface* target, const std::uint32_t* pixels, int width, int height) {
    // SDL only reads from the source of a blit, whatever the signature says.
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height, 32,
                                           width * kBytesPerPixel, kFrameFormat);
    if (!source) return false;
    const bool sameSize = target->w == width && target->h == height;
    const int result = sameSize ? SDL_BlitSurface(source, nullptr, target, nullptr)
                                : SDL_BlitScaled(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    return result == 0;
  }

  SDL_Window* window_;
};

class TexturePresenter final : public FramePresenter {
 public:
  explicit TexturePresenter(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~TexturePresenter() override {
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
  }
  TexturePresenter(const TexturePresenter&) = delete;
  TexturePresenter& operator=(const TexturePresenter&) = delete;

  // The upload is the one copy; the renderer stretches the texture over the whole output.
  bool Present(const std::uint32_t* pixels, int width, int height) override {
    // A software renderer draws into a window surface of the output's size.
    int outputWidth = 0, outputHeight = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0) return false;
    if (!WindowSurfaceFits(outputWidth, outputHeight)) return true;
    if (!FitTexture(width, height)) return false;
    if (SDL_UpdateTexture(texture_, nullptr, pixels, width * kBytesPerPixel) != 0) return false;
    if (SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0) return false;
    SDL_RenderPresent(renderer_);
    return true;
  }

 private:
  bool FitTexture(int width, int height) {
    if (texture_ && width == textureWidth_ && height == textureHeight_) return true;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ =
        SDL_CreateTexture(renderer_, kFrameFormat, SDL_TEXTUREACCESS_STREAMING, width, height);
    textureWidth_ = width;
    textureHeight_ = height;
    return texture_ != nullptr;
  }

  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
};

}  // namespace

std::unique_ptr<FramePresenter> CreateSurfacePresenter(SDL_Window* window) {
  return std::make_unique<SurfacePresenter>(window);
}

std::unique_ptr<FramePresenter> CreateTexturePresenter(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) return nullptr;
  return std::make_unique<TexturePresenter>(renderer);
}

}  // namespace vcl
