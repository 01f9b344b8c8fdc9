/*
 * Supplies the state, matrices and memory that pipeline tests draw with. The fixture starts from
 * default render states, identity matrices and a white material; tests change these members, and
 * each draw gathers them into a fresh DrawState. Pixels land in a TestTarget, whose colour and
 * depth buffers carry guard elements at both ends. Tests then read back colour, depth, coverage
 * and guard condition.
 */
#include "tests/pipeline/pipeline_fixture.h"

#include <algorithm>

namespace swd3d::pipeline_test {

// Value-initialisation zeroes the table, so a state not set below reads as 0.
RenderStates PublishedDefaultStates() {
  RenderStates s{};
  s[D3DRS_ZENABLE] = D3DZB_TRUE;
  s[D3DRS_FILLMODE] = D3DFILL_SOLID;
  s[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  s[D3DRS_ZWRITEENABLE] = TRUE;
  s[D3DRS_LASTPIXEL] = TRUE;
  s[D3DRS_SRCBLEND] = 2;   // one
  s[D3DRS_DESTBLEND] = 1;  // zero
  // Triangles wound counter-clockwise on screen vanish unless a test changes this state.
  s[D3DRS_CULLMODE] = D3DCULL_CCW;
  s[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  s[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  s[D3DRS_LIGHTING] = TRUE;
  s[D3DRS_AMBIENT] = 0;
  s[D3DRS_COLORVERTEX] = TRUE;
  s[D3DRS_LOCALVIEWER] = TRUE;
  s[D3DRS_NORMALIZENORMALS] = FALSE;
  s[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  s[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  s[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  s[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  return s;
}

D3DMATRIX IdentityMatrix() {
  return ScalingMatrix(1.0f, 1.0f, 1.0f);
}

D3DMATRIX ScalingMatrix(float sx, float sy, float sz) {
  D3DMATRIX m{};
  m._11 = sx;
  m._22 = sy;
  m._33 = sz;
  m._44 = 1.0f;
  return m;
}

// With near 1 and far 3, _33 is 1.5 and _43 is -1.5: view z = 2 gives z = 1.5 and w = 2, so depth
// 0.75.
D3DMATRIX PerspectiveMatrix(float nearZ, float farZ) {
  D3DMATRIX m{};
  m._11 = 1.0f;
  m._22 = 1.0f;
  m._33 = farZ / (farZ - nearZ);
  m._34 = 1.0f;
  m._43 = -nearZ * farZ / (farZ - nearZ);
  return m;
}

float ClipX(float screenX, int width) {
  return 2.0f * screenX / static_cast<float>(width) - 1.0f;
}

// The sign is opposite to ClipX because screen y grows downwards: row 0 maps to 1, and y = height
// to -1.
float ClipY(float screenY, int height) {
  return 1.0f - 2.0f * screenY / static_cast<float>(height);
}

D3DCOLORVALUE Rgba(float r, float g, float b, float a) {
  return {r, g, b, a};
}

TestTarget::TestTarget(int width, int height, std::uint32_t clearColor, std::uint16_t clearDepth)
    : width_(width),
      height_(height),
      clearColor_(clearColor),
      color_(2 * kGuard + static_cast<std::size_t>(width) * height, kColorGuard),
      depth_(2 * kGuard + static_cast<std::size_t>(width) * height, kDepthGuard) {
  // Only the middle is cleared, leaving kGuard elements of the guard value at each end. An 8 x 8
  // target has 192 elements, with its pixels at 64 to 127.
  std::fill(color_.begin() + kGuard, color_.end() - kGuard, clearColor);
  std::fill(depth_.begin() + kGuard, depth_.end() - kGuard, clearDepth);
}

// The pointers lead into this object's vectors, so the result must not outlive it.
RenderTarget TestTarget::WithDepth() {
  return {color_.data() + kGuard, depth_.data() + kGuard, width_, height_};
}

RenderTarget TestTarget::ColorOnly() {
  return {color_.data() + kGuard, nullptr, width_, height_};
}

std::uint32_t TestTarget::ColorAt(int x, int y) const {
  return color_[kGuard + static_cast<std::size_t>(y) * width_ + x];
}

std::uint16_t TestTarget::DepthAt(int x, int y) const {
  return depth_[kGuard + static_cast<std::size_t>(y) * width_ + x];
}

// Coverage is judged by colour alone, so a pixel drawn in exactly the clear colour is not counted.
int TestTarget::CoveredCount() const {
  int count = 0;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) count += IsCovered(x, y) ? 1 : 0;
  }
  return count;
}

std::vector<std::string> TestTarget::CoverageRows() const {
  std::vector<std::string> rows;
  for (int y = 0; y < height_; ++y) {
    std::string row;
    for (int x = 0; x < width_; ++x) row += IsCovered(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

bool TestTarget::GuardsIntact() const {
  auto intact = [](const auto& buffer, auto guard) {
    return std::all_of(buffer.begin(), buffer.begin() + kGuard,
                       [guard](auto v) { return v == guard; }) &&
           std::all_of(buffer.end() - kGuard, buffer.end(), [guard](auto v) { return v == guard; });
  };
  return intact(color_, kColorGuard) && intact(depth_, kDepthGuard);
}

PipelineTest::PipelineTest()
    : states_(PublishedDefaultStates()),
      world_(IdentityMatrix()),
      view_(IdentityMatrix()),
      projection_(IdentityMatrix()),
      material_{} {
  material_.Diffuse = Rgba(1.0f, 1.0f, 1.0f);
  material_.Ambient = Rgba(1.0f, 1.0f, 1.0f);
}

// Holds raw pointers into states_ and lights_; adding a light can reallocate the latter, so build
// a new one for each draw.
DrawState PipelineTest::State() const {
  return {states_.data(), world_, view_, projection_, material_, lights_.data(), lights_.size()};
}

void PipelineTest::DrawScreenTriangles(const std::vector<std::array<float, 2>>& corners, float z,
                                       D3DCOLOR color, const RenderTarget& target) {
  std::vector<XyzDiffuseVertex> vertices;
  for (const auto& c : corners) {
    vertices.push_back({ClipX(c[0], target.width), ClipY(c[1], target.height), z, color});
  }
  // These vertices have no normals, so lighting is switched off for this draw and the test's own
  // setting is put back afterwards.
  const DWORD lighting = states_[D3DRS_LIGHTING];
  states_[D3DRS_LIGHTING] = FALSE;
  Draw(vertices, D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3), target);
  states_[D3DRS_LIGHTING] = lighting;
}

}  // namespace swd3d::pipeline_test
