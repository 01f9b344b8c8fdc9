#include "platform/d3d8/pipeline/vertex_input.h"

#include <cstring>

namespace swd3d {
namespace {

constexpr UINT kPositionBytes = 12;
constexpr UINT kNormalBytes = 12;
constexpr D3DCOLOR kOpaqueWhite = 0xFFFFFFFFu;

// Vertex data has no alignment promise, so fields are copied out rather than cast.
Vec3 ReadVec3(const BYTE* bytes) {
  Vec3 v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

}  // namespace

bool IsSupportedVertexFormat(DWORD fvf) {
  return (fvf & ~(D3DFVF_NORMAL | D3DFVF_DIFFUSE)) == D3DFVF_XYZ;
}

VertexReader::VertexReader(const BYTE* first, UINT stride, DWORD fvf)
    : first_(first),
      stride_(stride),
      hasNormal_((fvf & D3DFVF_NORMAL) != 0),
      hasDiffuse_((fvf & D3DFVF_DIFFUSE) != 0),
      diffuseOffset_(kPositionBytes + (hasNormal_ ? kNormalBytes : 0)) {}

Vec3 VertexReader::Position(UINT index) const {
  return ReadVec3(At(index));
}

Vec3 VertexReader::Normal(UINT index) const {
  if (!hasNormal_) return {0.0f, 0.0f, 0.0f};
  return ReadVec3(At(index) + kPositionBytes);
}

D3DCOLOR VertexReader::Diffuse(UINT index) const {
  if (!hasDiffuse_) return kOpaqueWhite;
  D3DCOLOR color;
  std::memcpy(&color, At(index) + diffuseOffset_, sizeof color);
  return color;
}

}  // namespace swd3d
