// The device's geometry path: vertex buffers, the stream, the vertex layout and the draws.
#include <new>

#include "platform/d3d8/device.h"
#include "platform/d3d8/draw_range.h"
#include "platform/d3d8/fvf.h"
#include "platform/d3d8/pipeline/primitive_assembly.h"

namespace swd3d {
namespace {

bool IsKnownPool(D3DPOOL pool) {
  return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM;
}

}  // namespace

// A buffer made for a vertex layout must hold at least one vertex of it; usage hints change
// nothing in memory the device only reads.
HRESULT Device::CreateVertexBuffer(UINT length, DWORD /*usage*/, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer8** buffer) {
  if (buffer == nullptr) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  if (length == 0 || !IsKnownPool(pool)) return D3DERR_INVALIDCALL;
  if (fvf != 0 && length < FvfVertexSize(fvf)) return D3DERR_INVALIDCALL;
  VertexBuffer* created = VertexBuffer::Create(this, length);
  if (created == nullptr) return D3DERR_OUTOFVIDEOMEMORY;
  *buffer = created;
  return S_OK;
}

// Only buffers of this device can be bound; the stride is checked when a draw uses it.
HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  if (stream != 0) return D3DERR_INVALIDCALL;
  if (buffer == nullptr) {
    BindStream(nullptr, 0);
    return S_OK;
  }
  auto* own = dynamic_cast<VertexBuffer*>(buffer);
  if (own == nullptr || own->Owner() != this) return D3DERR_INVALIDCALL;
  BindStream(own, stride);
  return S_OK;
}

// The new buffer is taken before the old one is let go, so rebinding the same buffer never
// frees it in between.
void Device::BindStream(VertexBuffer* buffer, UINT stride) {
  if (buffer != nullptr) buffer->AddRef();
  VertexBuffer* previous = stream_;
  stream_ = buffer;
  streamStride_ = stride;
  if (previous != nullptr) previous->Release();
}

// Vertex shaders are fixed-function layouts only.
HRESULT Device::SetVertexShader(DWORD handle) {
  if (!Pipeline::SupportsFvf(handle)) return D3DERR_INVALIDCALL;
  vertexShader_ = handle;
  return S_OK;
}

HRESULT Device::CheckDraw(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) const {
  if (!inScene_ || !IsDrawnPrimitiveType(type)) return D3DERR_INVALIDCALL;
  if (stream_ == nullptr || vertexShader_ == 0 || stream_->IsLocked()) {
    return D3DERR_INVALIDCALL;
  }
  const UINT vertexSize = FvfVertexSize(vertexShader_);
  if (streamStride_ < vertexSize) return D3DERR_INVALIDCALL;
  if (primitiveCount == 0) return S_OK;
  const std::uint64_t vertices = VerticesForTriangles(type, primitiveCount);
  if (!IsVertexRangeInside(startVertex, vertices, streamStride_, vertexSize, stream_->Length())) {
    return D3DERR_INVALIDCALL;
  }
  return S_OK;
}

DrawState Device::CurrentDrawState() const {
  return {renderStates_.data(), world_,         view_, projection_, material_,
          lights_.Slots(),      lights_.Count()};
}

// A draw of no primitives is valid and draws nothing, as on the published runtime.
HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  const HRESULT checked = CheckDraw(type, startVertex, primitiveCount);
  if (FAILED(checked) || primitiveCount == 0) return checked;
  const VertexStream stream{stream_->Data(), streamStride_, vertexShader_};
  // The working memory grows with the draw; a caller hears of a failed growth as a result
  // code, never as an exception across the interface. A draw that fails is taken back whole,
  // as if never made.
  raster_.FinishIfFull();
  presenter_.BeforeDraw();
  const BandRaster::Mark mark = raster_.Marked();
  try {
    raster_.Draw(CurrentDrawState(), stream, stream_->Storage(), type, startVertex, primitiveCount);
  } catch (const std::bad_alloc&) {
    raster_.Rollback(mark);
    return E_OUTOFMEMORY;
  }
  raster_.Submit();
  ++drawsIssued_;
  return S_OK;
}

void Device::FinishDrawsReading(const std::shared_ptr<const void>& vertices) {
  if (raster_.HoldsAlive(vertices)) raster_.Finish();
}

}  // namespace swd3d
