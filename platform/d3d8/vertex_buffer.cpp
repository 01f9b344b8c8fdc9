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
  auto* bytes = static_cast<BYTE*>(std::calloc(length, 1));
  if (bytes == nullptr) return nullptr;
  std::shared_ptr<BYTE> storage;
  try {
    storage = std::shared_ptr<BYTE>(bytes, std::free);
  } catch (const std::bad_alloc&) {
    return nullptr;  // the bytes were freed by the failed constructor
  }
  return new (std::nothrow) VertexBuffer(device, std::move(storage), length);
}

VertexBuffer::VertexBuffer(Device* device, std::shared_ptr<BYTE> storage, UINT length)
    : device_(device), bytes_(storage.get()), length_(length) {
  storage_ = std::move(storage);
  device_->AddRef();
}

// The bytes go with the last recorded draw that reads them, if that comes later.
VertexBuffer::~VertexBuffer() {
  device_->Release();
}

HRESULT VertexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD /*flags*/) {
  if (data == nullptr) return D3DERR_INVALIDCALL;
  if (locked_ || !IsRangeInside(offset, size, length_)) {
    *data = nullptr;
    return D3DERR_INVALIDCALL;
  }
  device_->FinishDrawsReading(storage_);
  locked_ = true;
  *data = bytes_ + offset;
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
