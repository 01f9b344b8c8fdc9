// A vertex buffer: zeroed, 16-byte aligned memory the program fills through Lock and the device
// draws from. It holds a reference to its device for as long as it lives.
#pragma once

#include <memory>

#include "device/d3d8.h"
#include "platform/d3d8/ref_counted.h"

namespace swd3d {

class Device;

class VertexBuffer final : public RefCounted<IDirect3DVertexBuffer8> {
 public:
  // A zeroed buffer of `length` bytes (length > 0) owned by `device`; nullptr when memory runs
  // out.
  static VertexBuffer* Create(Device* device, UINT length);

  // A size of 0 locks from `offset` to the end, so offset 0 and size 0 lock the whole buffer.
  // Waits first for recorded draws that still read the buffer. D3DERR_INVALIDCALL, with *data set
  // to nullptr, for a range outside the buffer or a buffer already locked: one lock at a time, like
  // the published runtime's single lock per buffer.
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  // D3DERR_INVALIDCALL when the buffer is not locked.
  HRESULT Unlock() override;

  const BYTE* Data() const { return bytes_; }
  // What owns the bytes: recorded draws hold it, so the bytes outlive a buffer released while
  // a draw that reads them is still to be drawn.
  const std::shared_ptr<const void>& Storage() const { return storage_; }
  UINT Length() const { return length_; }
  bool IsLocked() const { return locked_; }
  const Device* Owner() const { return device_; }

 private:
  VertexBuffer(Device* device, std::shared_ptr<BYTE> storage, UINT length);
  ~VertexBuffer() override;
  ULONG AfterRelease(ULONG remaining) override;

  Device* device_;
  std::shared_ptr<const void> storage_;
  BYTE* bytes_;
  UINT length_;
  bool locked_ = false;
};

}  // namespace swd3d
