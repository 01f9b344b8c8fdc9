#include "platform/d3d8/vertex_buffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/d3d8/device.h"

namespace swd3d {
namespace {

// calloc returns zeroed memory aligned for any fundamental type, and takes large buffers
// straight from the system without touching every page.
static_assert(alignof(std::max_align_t) >= 16, "vertex storage must be 16-byte aligned");

bool IsRangeInside(UINT offset, UINT size, UINT length) {
  if (size == 0) return offset < length;
  return static_cast<std::uint64_t>(offset) + size <= length;
}

}  // namespace

VertexBuffer* VertexBuffer::Create(Device* device, UINT length) {
  auto* storage = static_cast<BYTE*>(std::calloc(length, 1));
  if (storage == nullptr) return nullptr;
  auto* buffer = new (std::nothrow) VertexBuffer(device, storage, length);
  if (buffer == nullptr) std::free(storage);
  return buffer;
}

VertexBuffer::VertexBuffer(Device* device, BYTE* storage, UINT length)
    : device_(device), storage_(storage), length_(length) {
  device_->AddRef();
}

VertexBuffer::~VertexBuffer() {
  std::free(storage_);
  device_->Release();
}

HRESULT VertexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD /*flags*/) {
  if (data == nullptr) return D3DERR_INVALIDCALL;
  if (locked_ || !IsRangeInside(offset, size, length_)) {
    *data = nullptr;
    return D3DERR_INVALIDCALL;
  }
  locked_ = true;
  *data = storage_ + offset;
  return S_OK;
}

HRESULT VertexBuffer::Unlock() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  return S_OK;
}

ULONG VertexBuffer::AfterRelease(ULONG remaining) {
  return device_->ReleaseIfOnlyStreamCycleLeft(remaining);
}

}  // namespace swd3d
