// Vertex buffer memory: locking a range, filling it, poking into it and unlocking it. Writes stay
// inside the range the runtime handed out, so any write the sanitizer flags is the runtime's
// pointer going wrong.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "tests/fuzz/argument_choices.h"
#include "tests/fuzz/session.h"

namespace fuzz {
namespace {

constexpr int kMaxPattern = 24;  // floats repeated over a locked range: four 24-byte vertices

struct Pattern {
  float values[kMaxPattern];
  int count;
};

Pattern ReadPattern(ByteReader& in) {
  Pattern pattern{};
  pattern.count = 1 + in.U8() % kMaxPattern;
  for (int i = 0; i < pattern.count; ++i) pattern.values[i] = ReadFloat(in);
  return pattern;
}

// The runtime's promise: size 0 locks from the offset to the end; other sizes must fit.
bool IsInside(UINT offset, UINT size, UINT length) {
  if (size == 0) return offset < length;
  return static_cast<std::uint64_t>(offset) + size <= length;
}

}  // namespace

void Session::Lock() {
  BufferSlot& slot = ReadBuffer();
  const UINT offset = ReadUint(in_);
  const UINT size = ReadUint(in_);
  const DWORD flags = ReadUint(in_);
  const bool withOut = ReadPointerPresent(in_);
  const Pattern pattern = ReadPattern(in_);
  if (slot.buffer == nullptr) return;

  static std::uint64_t marker;
  BYTE* data = reinterpret_cast<BYTE*>(&marker);
  const HRESULT result =
      Called("Lock", slot.buffer->Lock(offset, size, withOut ? &data : nullptr, flags));
  if (!withOut) {
    if (SUCCEEDED(result)) Violation("a lock handed out into no out-pointer");
    return;
  }
  if (FAILED(result)) {
    if (data != nullptr) Violation("a failed Lock left a pointer");
    return;
  }
  ++outcome_.locksAccepted;
  if (data == nullptr || data == reinterpret_cast<BYTE*>(&marker)) {
    return Violation("Lock succeeded without a pointer");
  }
  if (!IsInside(offset, size, slot.length)) {
    return Violation("Lock accepted a range outside the buffer");
  }
  slot.locked = data;
  slot.lockedBytes = size == 0 ? slot.length - offset : size;
  for (UINT at = 0; at < slot.lockedBytes; at += sizeof(float)) {
    const float value = pattern.values[(at / sizeof(float)) % pattern.count];
    std::memcpy(slot.locked + at, &value, std::min<UINT>(sizeof value, slot.lockedBytes - at));
  }
}

void Session::Poke() {
  BufferSlot& slot = ReadBuffer();
  const UINT position = ReadUint(in_);
  const float value = ReadFloat(in_);
  if (slot.locked == nullptr || slot.lockedBytes == 0) return;
  const UINT at = position % slot.lockedBytes;
  std::memcpy(slot.locked + at, &value, std::min<UINT>(sizeof value, slot.lockedBytes - at));
}

void Session::Unlock() {
  BufferSlot& slot = ReadBuffer();
  if (slot.buffer == nullptr) return;
  const HRESULT result = Called("Unlock", slot.buffer->Unlock());
  if (FAILED(result) && slot.locked != nullptr) Violation("Unlock refused a locked buffer");
  slot.locked = nullptr;
  slot.lockedBytes = 0;
}

}  // namespace fuzz
