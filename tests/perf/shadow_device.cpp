/*
 * Forwards clears, material changes and draws to the real device first, then repeats the
 * successful ones on two in-memory targets. A draw gathers render states, lights and matrices from
 * the device, adds the material remembered from SetMaterial, and runs the same vertices through
 * both pipelines. Both copies start zeroed and accumulate from call to call, so the device must be
 * interposed before the frame's first clear.
 */
#include "tests/perf/shadow_device.h"

#include "platform/d3d8/clear.h"
#include "platform/d3d8/pipeline/rasterizer.h"
#include "tests/pipeline/picked_vector_target.h"

namespace perf {
namespace {

// Indices of lights looked up on the real device; the program uses 0 to 3.
constexpr DWORD kLightIndicesRead = 16;

}  // namespace

ShadowTarget::ShadowTarget(int width, int height)
    : width_(width),
      height_(height),
      color_(static_cast<std::size_t>(width) * height),
      depth_(static_cast<std::size_t>(width) * height) {}

void ShadowTarget::Clear(DWORD flags, std::uint32_t color, std::uint16_t depth) {
  if ((flags & D3DCLEAR_TARGET) != 0) color_.assign(color_.size(), color);
  if ((flags & D3DCLEAR_ZBUFFER) != 0) depth_.assign(depth_.size(), depth);
}

// Lends out the buffers without copying, so the result must not outlive this object.
swd3d::RenderTarget ShadowTarget::Target() {
  return {color_.data(), depth_.data(), width_, height_};
}

ShadowDevice::ShadowDevice(swd3d::Device& real, const swd3d::VertexStream& stream,
                           swd3d::VectorTarget target)
    : ForwardingDevice(real),
      real_(real),
      stream_(stream),
      renderStates_(swd3d::kRenderStateCount),
      blocks_(real.BackBufferWidth(), real.BackBufferHeight()),
      reference_(real.BackBufferWidth(), real.BackBufferHeight()) {
  {
    // The choice must be in force when the block pipeline takes it; the braces end its lifetime
    // straight afterwards.
    const swd3d::pipeline_test::PickedVectorTarget picked(target);
    blockPipeline_.TakeChosenVectorTarget();
  }
  referencePipeline_.SetRasterizer(swd3d::ReferenceRasterizer());
}

// Whole-target clears are mirrored with the values the device stores.
HRESULT ShadowDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                            DWORD stencil) {
  const HRESULT result = Inner().Clear(count, rects, flags, color, z, stencil);
  if (FAILED(result)) return result;
  if (count != 0) {
    // Nothing sets this back to true, so one successful clear with rectangles marks the copies as
    // unfaithful for good.
    followed_ = false;
    return result;
  }
  for (ShadowTarget* target : {&blocks_, &reference_}) {
    target->Clear(flags, swd3d::StoredColor(color), swd3d::StoredDepth(z));
  }
  return result;
}

HRESULT ShadowDevice::SetMaterial(const D3DMATERIAL8* material) {
  const HRESULT result = Inner().SetMaterial(material);
  // Copied by value, because the caller's struct need not live until the next draw.
  if (SUCCEEDED(result)) material_ = *material;
  return result;
}

HRESULT ShadowDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  const HRESULT result = Inner().DrawPrimitive(type, startVertex, primitiveCount);
  // Skipping here keeps failed and empty draws out of both the pictures and the count.
  if (FAILED(result) || primitiveCount == 0) return result;
  const swd3d::DrawState state = ReadDrawState();
  blockPipeline_.Draw(state, stream_, type, startVertex, primitiveCount, blocks_.Target());
  referencePipeline_.Draw(state, stream_, type, startVertex, primitiveCount, reference_.Target());
  ++drawsCopied_;
  return result;
}

// Lights are gathered in index order, the order the program set them and so the order of the
// device's own table: the sum of their contributions rounds the same way.
swd3d::DrawState ShadowDevice::ReadDrawState() {
  for (std::size_t i = 0; i < renderStates_.size(); ++i) {
    Inner().GetRenderState(static_cast<D3DRENDERSTATETYPE>(i), &renderStates_[i]);
  }
  lights_.clear();
  for (DWORD index = 0; index < kLightIndicesRead; ++index) {
    if (const swd3d::LightSlot* slot = real_.FindLight(index)) lights_.push_back(*slot);
  }
  swd3d::DrawState state{};
  // The state borrows renderStates_ and lights_, so it holds only until the next ReadDrawState.
  // The lights pointer is taken after the last push_back, which could have moved the storage.
  state.renderStates = renderStates_.data();
  Inner().GetTransform(D3DTS_WORLD, &state.world);
  Inner().GetTransform(D3DTS_VIEW, &state.view);
  Inner().GetTransform(D3DTS_PROJECTION, &state.projection);
  state.material = material_;
  state.lights = lights_.data();
  state.lightCount = lights_.size();
  return state;
}

}  // namespace perf
