// Input stage: reads the fields of one vertex from the stream by its flexible vertex format.
// Supported layouts are a position, optionally followed by a normal and then a diffuse colour.
#pragma once

#include <cstddef>
#include <cstring>

#include "device/d3d8types.h"
#include "platform/d3d8/pipeline/matrix_math.h"

namespace swd3d {

bool IsSupportedVertexFormat(DWORD fvf);

class VertexReader {
 public:
  VertexReader(const BYTE* first, UINT stride, DWORD fvf);

  bool HasDiffuse() const { return hasDiffuse_; }
  // How many bytes of each vertex the pipeline reads, from its first byte on: vertices with
  // these bytes equal give equal results.
  UINT BytesRead() const { return diffuseOffset_ + (hasDiffuse_ ? kDiffuseBytes : 0); }
  const BYTE* VertexBytes(UINT index) const { return At(index); }
  UINT Stride() const { return stride_; }

  Vec3 Position(UINT index) const { return ReadVec3(At(index)); }
  // Positions of vertices first .. first + count - 1 (count 1 to 4) as x0 y0 z0 x1 ..., the last
  // one repeated to fill all four.
  void ReadFourPositions(UINT first, std::size_t count, float (&xyz)[12]) const {
    const BYTE* bytes = At(first);
    for (std::size_t k = 0; k < 4; ++k) {
      std::memcpy(xyz + 3 * k, bytes, 3 * sizeof(float));
      if (k + 1 < count) bytes += stride_;
    }
  }
  // Positions of four vertices `first` + indices[k] (count 1 to 4), laid out as above, the
  // last one repeated to fill all four.
  void ReadListedPositions(UINT first, const UINT* indices, std::size_t count,
                           float (&xyz)[12]) const {
    for (std::size_t k = 0; k < 4; ++k) {
      const UINT index = indices[k + 1 < count ? k : count - 1];
      std::memcpy(xyz + 3 * k, At(first + index), 3 * sizeof(float));
    }
  }
  // The zero vector when the layout has no normal.
  Vec3 Normal(UINT index) const {
    return hasNormal_ ? ReadVec3(At(index) + kPositionBytes) : Vec3{0.0f, 0.0f, 0.0f};
  }
  // Opaque white when the layout has no diffuse colour.
  D3DCOLOR Diffuse(UINT index) const {
    if (!hasDiffuse_) return kOpaqueWhite;
    D3DCOLOR color;
    std::memcpy(&color, At(index) + diffuseOffset_, sizeof color);
    return color;
  }

 private:
  static constexpr UINT kPositionBytes = 12;
  static constexpr UINT kNormalBytes = 12;
  static constexpr UINT kDiffuseBytes = 4;
  static constexpr D3DCOLOR kOpaqueWhite = 0xFFFFFFFFu;

  // Vertex data has no alignment promise, so fields are copied out rather than cast.
  static Vec3 ReadVec3(const BYTE* bytes) {
    Vec3 v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
  }

  const BYTE* At(UINT index) const { return first_ + static_cast<std::size_t>(index) * stride_; }

  const BYTE* first_;
  UINT stride_;
  bool hasNormal_;
  bool hasDiffuse_;
  UINT diffuseOffset_;
};

}  // namespace swd3d
