#include "platform/d3d8/pipeline/vertex_repeats.h"

#include <cstring>
#include <type_traits>
#include <utility>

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
std::size_t SearchTable(const VertexReader& reader, UINT first, std::size_t count,
                        std::uint32_t* slots, std::size_t slotCount, UINT* firstCopy,
                        UINT* distinct) {
  const std::size_t mask = slotCount - 1;
  const int shift = 64 - __builtin_ctzll(slotCount);
  std::memset(slots, 0, slotCount * sizeof *slots);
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

// Whether the draw's vertices hold the bytes `copy` was made of.
bool SameBytes(const VertexReader& reader, UINT first, std::size_t count, const BYTE* copy) {
  const UINT size = reader.BytesRead();
  if (reader.Stride() == size)
    return std::memcmp(reader.VertexBytes(first), copy, count * size) == 0;
  for (std::size_t i = 0; i < count; ++i, copy += size) {
    if (std::memcmp(reader.VertexBytes(first + static_cast<UINT>(i)), copy, size) != 0)
      return false;
  }
  return true;
}

void CopyBytes(const VertexReader& reader, UINT first, std::size_t count, BYTE* copy) {
  const UINT size = reader.BytesRead();
  if (reader.Stride() == size) {
    std::memcpy(copy, reader.VertexBytes(first), count * size);
    return;
  }
  for (std::size_t i = 0; i < count; ++i, copy += size)
    std::memcpy(copy, reader.VertexBytes(first + static_cast<UINT>(i)), size);
}

template <typename T>
void GrowTo(std::vector<T>& items, std::size_t count) {
  if (items.size() < count) items.resize(count);
}

}  // namespace

std::size_t VertexRepeats::Search(const VertexReader& reader, UINT first, std::size_t count) {
  GrowTo(firstCopy_, count);
  GrowTo(distinct_, count);
  const std::size_t slotCount = SlotsFor(count);
  GrowTo(slots_, slotCount);
  const auto search = [&](auto bytes) {
    return SearchTable<decltype(bytes)::value>(reader, first, count, slots_.data(), slotCount,
                                               firstCopy_.data(), distinct_.data());
  };
  switch (reader.BytesRead()) {
    case 12:
      return search(std::integral_constant<std::size_t, 12>());
    case 16:
      return search(std::integral_constant<std::size_t, 16>());
    case 24:
      return search(std::integral_constant<std::size_t, 24>());
    default:
      return search(std::integral_constant<std::size_t, 28>());
  }
}

void VertexRepeats::Reserve(std::size_t vertexCount) {
  constexpr std::size_t kMostBytesRead = 28;  // position, normal and diffuse colour
  GrowTo(firstCopy_, vertexCount);
  GrowTo(distinct_, vertexCount);
  GrowTo(slots_, SlotsFor(vertexCount));
  // The search's lists and a remembered draw's are swapped, so every one of them gets the room.
  for (Remembered& draw : remembered_) {
    draw.bytes.reserve(vertexCount * kMostBytesRead);
    draw.firstCopy.reserve(vertexCount);
    draw.distinct.reserve(vertexCount);
  }
}

RepeatedVertices VertexRepeats::Find(const VertexReader& reader, UINT first, std::size_t count) {
  if (count < 2) return {0, nullptr, nullptr};
  const UINT bytesRead = reader.BytesRead();
  Remembered* oldest = &remembered_[0];
  for (Remembered& draw : remembered_) {
    if (draw.count == count && draw.bytesRead == bytesRead &&
        SameBytes(reader, first, count, draw.bytes.data())) {
      draw.lastUse = ++uses_;
      return {draw.distinctCount, draw.firstCopy.data(), draw.distinct.data()};
    }
    if (draw.lastUse < oldest->lastUse) oldest = &draw;
  }
  const std::size_t distinctCount = Search(reader, first, count);
  if (distinctCount == 0) return {0, nullptr, nullptr};
  // Forgotten first, so that a failure to grow leaves it holding no draw rather than a wrong one.
  Remembered& draw = *oldest;
  draw.count = 0;
  GrowTo(draw.bytes, count * bytesRead);
  CopyBytes(reader, first, count, draw.bytes.data());
  std::swap(draw.firstCopy, firstCopy_);
  std::swap(draw.distinct, distinct_);
  draw.count = count;
  draw.bytesRead = bytesRead;
  draw.distinctCount = distinctCount;
  draw.lastUse = ++uses_;
  return {distinctCount, draw.firstCopy.data(), draw.distinct.data()};
}

}  // namespace swd3d
