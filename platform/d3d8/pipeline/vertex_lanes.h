// The vertex stage's arithmetic, four vertices side by side in vector lanes, built for every
// instruction set (see vector_target.h): transform to clip space with clip codes and screen
// positions, and the lighting equation. Each lane is worked in the order the one-vertex forms
// use (TransformPoint, SnapToSubpixel), with the NaN rules written out rather than left to an
// instruction set's min and max.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/d3d8types.h"
#include "platform/d3d8/pipeline/lighting.h"
#include "platform/d3d8/pipeline/matrix_math.h"
#include "platform/d3d8/pipeline/viewport.h"

namespace swd3d {

class VertexReader;

// What the kernels make of a vertex, and the transforms they apply.
struct TransformedVertex {
  Vec4 clip;
  std::uint32_t clipCode;
  ScreenPosition screen;  // only when clipCode is 0
};

struct TransformSetup {
  Mat4 view;
  Mat4 worldView;
  Mat4 worldViewProjection;
  Mat3 normalMatrix;  // camera-space normals
};

// What lighting reads of four vertices, in the stream's order: x0 y0 z0 x1 y1 z1 ...
struct FourVertexInputs {
  float positions[12];
  float normals[12];
  D3DCOLORVALUE diffuse[4];  // read only where the lighting setup takes vertex colours
};

struct VertexKernels {
  // Vertices first .. first + count - 1 of the stream into out[0 .. count - 1]; the screen
  // position is stored whatever the clip code, and meaningful only where it is 0.
  void (*transformVertices)(const VertexReader& reader, UINT first, std::size_t count,
                            const Mat4& worldViewProjection, const Viewport& viewport,
                            TransformedVertex* out);
  // The same for vertices first + indices[k], k from 0 to count - 1, into out[indices[k]].
  void (*transformListed)(const VertexReader& reader, UINT first, const UINT* indices,
                          std::size_t count, const Mat4& worldViewProjection,
                          const Viewport& viewport, TransformedVertex* out);
  // Lit colours of four vertices, each clamped to [0, 1].
  void (*lightFour)(const FourVertexInputs& in, const TransformSetup& transforms,
                    const LightingSetup& lighting, bool normalize, D3DCOLORVALUE (&out)[4]);
};

// The kernels of the instruction set the vector library has chosen (see ChosenRowShaders).
const VertexKernels& ChosenVertexKernels();

}  // namespace swd3d
