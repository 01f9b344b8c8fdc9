#include "platform/d3d8/pipeline/vertex_repeats.h"

#include <cstring>

namespace swd3d {
namespace {

// The table keeps at least twice as many slots as vertices, so probes stay short.
std::size_t SlotsFor(std::size_t count) {
  std::size_t slots = 64;
  while (slots < 2 * count) slots *= 2;
  return slots;
}

// From the position's bytes alone: vertices at one place with different normals or colours
// are rare, and are told apart by the comparison of all their bytes.
std::uint64_t HashPosition(const BYTE* bytes) {
  std::uint64_t xy;
  std::uint32_t z;
  std::memcpy(&xy, bytes, sizeof xy);
  std::memcpy(&z, bytes + sizeof xy, sizeof z);
  const std::uint64_t h = (xy ^ (std::uint64_t{z} << 29)) * 0x9E3779B97F4A7C15u;
  return h ^ (h >> 31);
}

// kBytes, the bytes read of each vertex, fixed so that the comparison is a few loads.
template <std::size_t kBytes>
std::size_t Find(const VertexReader& reader, UINT first, std::size_t count,
                 RepeatScratch& scratch) {
  const std::size_t slotCount = SlotsFor(count);
  const std::size_t mask = slotCount - 1;
  const int shift = 64 - __builtin_ctzll(slotCount);
  std::uint32_t* slots = scratch.slots.data();
  std::memset(slots, 0, slotCount * sizeof *slots);
  UINT* firstCopy = scratch.firstCopy.data();
  UINT* distinct = scratch.distinct.data();
  std::size_t distinctCount = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i == kRepeatProbeVertices && distinctCount == i) return 0;
    const BYTE* bytes = reader.VertexBytes(first + static_cast<UINT>(i));
    std::size_t slot = static_cast<std::size_t>(HashPosition(bytes) >> shift);
    for (;; slot = (slot + 1) & mask) {
      const std::uint32_t held = slots[slot];
      if (held == 0) {
        slots[slot] = static_cast<std::uint32_t>(i + 1);
        firstCopy[i] = static_cast<UINT>(i);
        distinct[distinctCount++] = static_cast<UINT>(i);
        break;
      }
      if (std::memcmp(reader.VertexBytes(first + (held - 1)), bytes, kBytes) == 0) {
        firstCopy[i] = held - 1;
        break;
      }
    }
  }
  return distinctCount == count ? 0 : distinctCount;
}

}  // namespace

void RepeatScratch::PrepareFor(std::size_t vertexCount) {
  if (firstCopy.size() < vertexCount) firstCopy.resize(vertexCount);
  if (distinct.size() < vertexCount) distinct.resize(vertexCount);
  const std::size_t slotCount = SlotsFor(vertexCount);
  if (slots.size() < slotCount) slots.resize(slotCount);
}

std::size_t FindRepeatedVertices(const VertexReader& reader, UINT first, std::size_t count,
                                 RepeatScratch& scratch) {
  if (count < 2) return 0;
  scratch.PrepareFor(count);
  switch (reader.BytesRead()) {
    case 12:
      return Find<12>(reader, first, count, scratch);
    case 16:
      return Find<16>(reader, first, count, scratch);
    case 24:
      return Find<24>(reader, first, count, scratch);
    default:
      return Find<28>(reader, first, count, scratch);
  }
}

}  // namespace swd3d
