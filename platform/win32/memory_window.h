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
  // Lets the device show each frame one Present late, as a window on a display does.
  void QueueFrames(bool queues) { queues_ = queues; }

  void Resize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  // A window that refuses frames, as one that has gone away.
  void StopAccepting() { accepting_ = false; }

  int Presents() const { return presents_; }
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
  bool accepting_ = true;
  bool queues_ = false;
  std::vector<std::uint32_t> frame_;
};
