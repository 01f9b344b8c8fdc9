/*
 * Serves a Direct3D 8 root, device and vertex buffer that draw nothing and report their activity
 * to the current QuietRuntime. Create hands out a root, the root makes devices and a device makes
 * vertex buffers, each born with one reference. Creation, freeing, clears and presents all update
 * counters reached through the static current pointer, so a QuietRuntime must be alive whenever
 * one of these objects is used or released.
 */
#include "tests/robustness/quiet_runtime.h"

#include <vector>

namespace robustness {

QuietRuntime* QuietRuntime::current = nullptr;

QuietRuntime::QuietRuntime() {
  current = this;
}

QuietRuntime::~QuietRuntime() {
  // An older instance that dies after a newer one has taken over must not unset the newer one.
  if (current == this) current = nullptr;
}

void QuietRuntime::FailPresentsFrom(std::uint64_t presentNumber, HRESULT code) {
  failFrom_ = presentNumber;
  failCode_ = code;
}

HRESULT QuietRuntime::NextPresentResult() {
  ++presents;
  // The count is raised before the comparison: with failFrom_ at 3, calls 1 and 2 return S_OK and
  // call 3 and later return failCode_.
  return failFrom_ != 0 && presents >= failFrom_ ? failCode_ : S_OK;
}

namespace {

QuietRuntime& Q() {
  return *QuietRuntime::current;
}

template <typename Interface>
class Counted : public Interface {
 public:
  Counted() { ++Q().created; }
  // Release deletes through a Counted pointer, so the destructor must be virtual for a vertex
  // buffer's storage to be freed with it.
  virtual ~Counted() = default;

  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    if (references_ == 0) {
      ++Q().overReleases;
      return 0;
    }
    if (--references_ == 0) {
      ++Q().freed;
      delete this;
      return 0;
    }
    return references_;
  }

 private:
  ULONG references_ = 1;
};

class VertexBuffer final : public Counted<IDirect3DVertexBuffer8> {
 public:
  explicit VertexBuffer(UINT length) : data_(length) {}
  HRESULT Lock(UINT offset, UINT, BYTE** data, DWORD) override {
    if (data == nullptr || offset > data_.size()) return D3DERR_INVALIDCALL;
    *data = data_.data() + offset;
    return S_OK;
  }
  HRESULT Unlock() override { return S_OK; }

 private:
  // Real memory, because callers write vertices through the pointer that Lock gives them.
  std::vector<BYTE> data_;
};

class Device final : public Counted<IDirect3DDevice8> {
 public:
  HRESULT CreateVertexBuffer(UINT length, DWORD, DWORD, D3DPOOL,
                             IDirect3DVertexBuffer8** buffer) override {
    *buffer = new VertexBuffer(length);
    return S_OK;
  }
  HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer8*, UINT) override { return S_OK; }
  HRESULT SetVertexShader(DWORD) override { return S_OK; }
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override {
    ++Q().clears;
    return S_OK;
  }
  HRESULT BeginScene() override { return S_OK; }
  HRESULT EndScene() override { return S_OK; }
  HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override {
    return Q().NextPresentResult();
  }
  HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return S_OK; }
  HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD* value) override {
    *value = 0;
    return S_OK;
  }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return S_OK; }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX* matrix) override {
    *matrix = D3DMATRIX{};
    return S_OK;
  }
  HRESULT SetMaterial(const D3DMATERIAL8*) override { return S_OK; }
  HRESULT SetLight(DWORD, const D3DLIGHT8*) override { return S_OK; }
  HRESULT LightEnable(DWORD, BOOL) override { return S_OK; }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return S_OK; }
};

class Root final : public Counted<IDirect3D8> {
 public:
  HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE* mode) override {
    *mode = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
    return S_OK;
  }
  HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                       IDirect3DDevice8** device) override {
    *device = new Device;
    return S_OK;
  }
};

}  // namespace

IDirect3D8* QuietRuntime::Create(UINT) {
  // With no current runtime, the Counted constructor would dereference null, so no root is made.
  return current != nullptr ? new Root : nullptr;
}

}  // namespace robustness
