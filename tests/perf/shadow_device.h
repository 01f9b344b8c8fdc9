// Stands between the program and the real device, passes every call on, and draws each of the
// program's draws a second and third time into targets of its own: through a pipeline with the
// block rasterizer (on a chosen instruction set) and through one with the reference
// rasterizer, from the state the real device holds at that draw. The block copy must match the
// real device's picture exactly; then the two copies compare the rasterizers on the program's
// own scene.
#pragma once

#include <cstdint>
#include <vector>

#include "bench/forwarding_device.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/pipeline/pipeline.h"
#include "platform/d3d8/pipeline/vector_target.h"

namespace perf {

class ShadowTarget {
 public:
  ShadowTarget(int width, int height);

  void Clear(DWORD flags, std::uint32_t color, std::uint16_t depth);
  swd3d::RenderTarget Target();

  std::uint32_t ColorAt(int x, int y) const { return color_[Index(x, y)]; }
  std::uint16_t DepthAt(int x, int y) const { return depth_[Index(x, y)]; }
  const std::vector<std::uint32_t>& Colors() const { return color_; }
  const std::vector<std::uint16_t>& Depths() const { return depth_; }

 private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }

  int width_;
  int height_;
  std::vector<std::uint32_t> color_;
  std::vector<std::uint16_t> depth_;
};

class ShadowDevice final : public ForwardingDevice {
 public:
  // `stream` is what the program bound at set-up, before any stand-in was in place; the block
  // copy runs on instruction set `target`.
  ShadowDevice(swd3d::Device& real, const swd3d::VertexStream& stream,
               swd3d::VectorTarget target = swd3d::BestVectorTarget());

  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override;
  HRESULT SetMaterial(const D3DMATERIAL8* material) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;

  const ShadowTarget& Blocks() const { return blocks_; }
  const ShadowTarget& Reference() const { return reference_; }
  // False once a call came that the copies could not follow (a clear of rectangles).
  bool Followed() const { return followed_; }
  int DrawsCopied() const { return drawsCopied_; }

 private:
  swd3d::DrawState ReadDrawState();

  swd3d::Device& real_;
  swd3d::VertexStream stream_;
  D3DMATERIAL8 material_{};  // the device's own starts zeroed too
  std::vector<DWORD> renderStates_;
  std::vector<swd3d::LightSlot> lights_;
  swd3d::Pipeline blockPipeline_;
  swd3d::Pipeline referencePipeline_;
  ShadowTarget blocks_;
  ShadowTarget reference_;
  bool followed_ = true;
  int drawsCopied_ = 0;
};

}  // namespace perf
