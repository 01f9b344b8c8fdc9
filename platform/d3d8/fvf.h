// Byte sizes of flexible vertex formats.
#pragma once

#include "device/d3d8types.h"

namespace swd3d {

// Bytes one vertex of the layout `fvf` occupies: position, blend weights, normal, point size,
// diffuse, specular and texture coordinates in the published order and sizes.
UINT FvfVertexSize(DWORD fvf);

}  // namespace swd3d
