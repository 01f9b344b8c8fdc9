// Drives Pipeline::Draw directly: a render-state table with the published defaults, simple
// matrices, vertex arrays of each supported layout, and colour and depth targets fenced by
// guard memory that must stay untouched.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "device/d3d8types.h"
#include "platform/d3d8/pipeline/pipeline.h"

namespace swd3d::pipeline_test {

struct XyzVertex {
  static constexpr DWORD kFvf = D3DFVF_XYZ;
  float x, y, z;
};

struct XyzNormalVertex {
  static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL;
  float x, y, z;
  float nx, ny, nz;
};

struct XyzDiffuseVertex {
  static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
  float x, y, z;
  D3DCOLOR diffuse;
};

struct XyzNormalDiffuseVertex {
  static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR diffuse;
};

using RenderStates = std::array<DWORD, kRenderStateCount>;

// The published defaults, with the depth test on as for a device with a depth buffer.
RenderStates PublishedDefaultStates();

D3DMATRIX IdentityMatrix();
D3DMATRIX ScalingMatrix(float sx, float sy, float sz);
// Perspective onto w = view z: z/w runs from 0 at view z = nearZ to 1 at view z = farZ.
D3DMATRIX PerspectiveMatrix(float nearZ, float farZ);

// With identity matrices (w = 1) a screen position maps back to clip space by
// x = 2X/W - 1, y = 1 - 2Y/H.
float ClipX(float screenX, int width);
float ClipY(float screenY, int height);

D3DCOLORVALUE Rgba(float r, float g, float b, float a = 1.0f);

class TestTarget {
 public:
  TestTarget(int width, int height, std::uint32_t clearColor = 0,
             std::uint16_t clearDepth = 0xFFFF);

  RenderTarget WithDepth();
  RenderTarget ColorOnly();

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint32_t ColorAt(int x, int y) const;
  std::uint16_t DepthAt(int x, int y) const;
  bool IsCovered(int x, int y) const { return ColorAt(x, y) != clearColor_; }
  int CoveredCount() const;
  // One string per row, '#' where the colour differs from the clear colour, '.' elsewhere.
  std::vector<std::string> CoverageRows() const;
  bool GuardsIntact() const;

 private:
  static constexpr std::size_t kGuard = 64;
  static constexpr std::uint32_t kColorGuard = 0xDEADBEEFu;
  static constexpr std::uint16_t kDepthGuard = 0xBEEF;

  int width_;
  int height_;
  std::uint32_t clearColor_;
  std::vector<std::uint32_t> color_;
  std::vector<std::uint16_t> depth_;
};

class PipelineTest : public ::testing::Test {
 protected:
  PipelineTest();

  void SetState(D3DRENDERSTATETYPE state, DWORD value) { states_[state] = value; }
  void AddLight(const D3DLIGHT8& light, bool enabled = true) {
    lights_.push_back({light, enabled});
  }
  DrawState State() const;

  template <typename Vertex>
  void Draw(const std::vector<Vertex>& vertices, D3DPRIMITIVETYPE type, UINT primitiveCount,
            const RenderTarget& target, UINT startVertex = 0) {
    const VertexStream stream{reinterpret_cast<const BYTE*>(vertices.data()), sizeof(Vertex),
                              Vertex::kFvf};
    pipeline_.Draw(State(), stream, type, startVertex, primitiveCount, target);
  }

  // A triangle list given in screen pixels of `target` (so the matrices must be identities),
  // unlit, in one colour, at depth z.
  void DrawScreenTriangles(const std::vector<std::array<float, 2>>& corners, float z,
                           D3DCOLOR color, const RenderTarget& target);

  Pipeline pipeline_;
  RenderStates states_;
  D3DMATRIX world_;
  D3DMATRIX view_;
  D3DMATRIX projection_;
  D3DMATERIAL8 material_;
  std::vector<LightSlot> lights_;
};

}  // namespace swd3d::pipeline_test
