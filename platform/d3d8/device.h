// The software device: one back buffer shown in one window, an optional 16-bit depth buffer,
// the fixed-function state, and draws handed to the pipeline.
#pragma once

#include <cstdint>
#include <memory>

#include "device/d3d8.h"
#include "platform/d3d8/frame_buffers.h"
#include "platform/d3d8/light_table.h"
#include "platform/d3d8/parallel/band_raster.h"
#include "platform/d3d8/pipeline/pipeline.h"
#include "platform/d3d8/present/frame_presenter.h"
#include "platform/d3d8/presentation.h"
#include "platform/d3d8/ref_counted.h"
#include "platform/d3d8/render_states.h"
#include "platform/d3d8/vertex_buffer.h"

namespace swd3d {

class Device final : public RefCounted<IDirect3DDevice8> {
 public:
  // Makes a device for an accepted request; it holds a reference to `root` while it lives.
  // D3DERR_OUTOFVIDEOMEMORY, with *device untouched, when its buffers cannot be allocated.
  static HRESULT Create(IDirect3D8* root, const Presentation& settled, IDirect3DDevice8** device);

  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT SetVertexShader(DWORD handle) override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Present(const RECT* source, const RECT* dest, HWND destWindowOverride,
                  const RGNDATA* dirtyRegion) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT SetMaterial(const D3DMATERIAL8* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;

  // The device and its bound buffer hold each other. Once nothing else holds either, the pair
  // is freed; returns `callerRemaining` otherwise and 0 when the pair is gone.
  ULONG ReleaseIfOnlyStreamCycleLeft(ULONG callerRemaining);

  // Read-back for tests: the targets' size and contents, the lights and the draws handed on.
  int BackBufferWidth() const { return buffers_.Width(); }
  int BackBufferHeight() const { return buffers_.Height(); }
  bool HasDepthBuffer() const { return buffers_.HasDepth(); }
  // Waits for the drawing recorded so far.
  std::uint16_t DepthAt(int x, int y) {
    raster_.Finish();
    return buffers_.DepthAt(x, y);
  }
  int DrawThreads() const { return raster_.Threads(); }
  // Waits until no recorded draw still reads `vertices` (a vertex buffer's storage), so that
  // they may change.
  void FinishDrawsReading(const std::shared_ptr<const void>& vertices);
  const LightSlot* FindLight(DWORD index) const { return lights_.Find(index); }
  std::uint64_t DrawsIssued() const { return drawsIssued_; }
  bool IsLost() const { return presenter_.Lost(); }

 private:
  Device(IDirect3D8* root, const Presentation& settled);
  ~Device() override;
  ULONG AfterRelease(ULONG remaining) override;

  D3DMATRIX* TransformSlot(D3DTRANSFORMSTATETYPE state);
  void BindStream(VertexBuffer* buffer, UINT stride);
  HRESULT CheckDraw(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) const;
  DrawState CurrentDrawState() const;

  IDirect3D8* root_;
  HWND window_;
  FrameBuffers buffers_;
  BandRaster raster_;         // clears and triangles are recorded, then drawn
  FramePresenter presenter_;  // which colour buffer raster_ draws into, and when it is shown
  RenderStateTable renderStates_;
  D3DMATRIX world_;
  D3DMATRIX view_;
  D3DMATRIX projection_;
  D3DMATERIAL8 material_{};
  LightTable lights_;
  VertexBuffer* stream_ = nullptr;
  UINT streamStride_ = 0;
  DWORD vertexShader_ = 0;  // 0: none set yet
  bool inScene_ = false;
  std::uint64_t drawsIssued_ = 0;
};

}  // namespace swd3d
