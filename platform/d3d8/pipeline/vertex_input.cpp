/*
 * Accepts position-based vertex formats and finds where a vertex's diffuse colour starts.
 */
#include "platform/d3d8/pipeline/vertex_input.h"

namespace swd3d {

bool IsSupportedVertexFormat(DWORD fvf) {
  return (fvf & ~(D3DFVF_NORMAL | D3DFVF_DIFFUSE)) == D3DFVF_XYZ;
}

// diffuseOffset_ reads hasNormal_, which must stay declared before it.
VertexReader::VertexReader(const BYTE* first, UINT stride, DWORD fvf)
    : first_(first),
      stride_(stride),
      hasNormal_((fvf & D3DFVF_NORMAL) != 0),
      hasDiffuse_((fvf & D3DFVF_DIFFUSE) != 0),
      diffuseOffset_(kPositionBytes + (hasNormal_ ? kNormalBytes : 0)) {}

}  // namespace swd3d
