// A window that lives in memory: a fixed client size and the last frame presented into it.
// Lets the device render without a display, for tests and benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/native_window.h"

class MemoryWindow final : public NativeWindow {
 public:
  MemoryWindow(int width, int height) : width_(width), height_(height) {}

  void GetClientSize(int* width, int* height) const override {
    *width = width_;
    *height = height_;
  }

  bool PresentPixels(const std::uint32_t* pixels, int width, int height) override {
    ++presents_;
    frameWidth_ = width;
    frameHeight_ = height;
    frame_.assign(pixels, pixels + static_cast<std::size_t>(width) * height);
    return accepting_;
  }

  bool QueuesFrames() const override { return queues_; }
  // A queuing window takes frames in memory too: a spare frame, written while the last one
  // stays as it is, and swapped in when shown.
  std::uint32_t* FrameMemory(int width, int height) override {
    if (!queues_ || !offersMemory_ || spareOut_) return nullptr;
    spare_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    spareWidth_ = width;
    spareHeight_ = height;
    spareOut_ = true;
    return spare_.data();
  }
  bool FinishFrameMemory(bool show) override {
    spareOut_ = false;
    if (!show) return true;
    ++presents_;
    ++presentsFromMemory_;
    frame_.swap(spare_);
    frameWidth_ = spareWidth_;
    frameHeight_ = spareHeight_;
    return accepting_;
  }
  // Lets the device show each frame one Present late, as a window on a display does.
  void QueueFrames(bool queues) { queues_ = queues; }
  // Whether a queuing window offers its memory for frames (it does unless told not to), as a
  // window presenting through images of its own would; without, frames come through
  // PresentPixels as into a window surface.
  void OfferFrameMemory(bool offers) { offersMemory_ = offers; }

  void Resize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  // A window that refuses frames, as one that has gone away.
  void StopAccepting() { accepting_ = false; }

  int Presents() const { return presents_; }
  // Of those, the frames shown from the window's memory, with no copy through PresentPixels.
  int PresentsFromMemory() const { return presentsFromMemory_; }
  int FrameWidth() const { return frameWidth_; }
  int FrameHeight() const { return frameHeight_; }
  // The presented pixel at (x, y), 0x00RRGGBB.
  std::uint32_t Pixel(int x, int y) const {
    return frame_[static_cast<std::size_t>(y) * frameWidth_ + x];
  }
  const std::vector<std::uint32_t>& Frame() const { return frame_; }

 private:
  int width_;
  int height_;
  int frameWidth_ = 0;
  int frameHeight_ = 0;
  int presents_ = 0;
  int presentsFromMemory_ = 0;
  bool accepting_ = true;
  bool queues_ = false;
  bool offersMemory_ = true;
  bool spareOut_ = false;
  int spareWidth_ = 0;
  int spareHeight_ = 0;
  std::vector<std::uint32_t> spare_;
  std::vector<std::uint32_t> frame_;
};
