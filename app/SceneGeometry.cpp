#include "app/SceneGeometry.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/Unit1.h"
#include "data/MeshData.h"

namespace {

// The inside of the cube from -1 to 1 without its +z side: floor, ceiling, the walls at x = -1
// and x = 1, then the back wall. Normals point into the box; triangles run clockwise seen
// from inside.
constexpr SceneVertex kRoom[30] = {
    {-1, -1, 1, 0, 1, 0},  {1, -1, 1, 0, 1, 0},   {1, -1, -1, 0, 1, 0},  {-1, -1, 1, 0, 1, 0},
    {1, -1, -1, 0, 1, 0},  {-1, -1, -1, 0, 1, 0}, {-1, 1, -1, 0, -1, 0}, {1, 1, -1, 0, -1, 0},
    {1, 1, 1, 0, -1, 0},   {-1, 1, -1, 0, -1, 0}, {1, 1, 1, 0, -1, 0},   {-1, 1, 1, 0, -1, 0},
    {-1, -1, -1, 1, 0, 0}, {-1, 1, 1, 1, 0, 0},   {-1, -1, 1, 1, 0, 0},  {-1, -1, -1, 1, 0, 0},
    {-1, 1, -1, 1, 0, 0},  {-1, 1, 1, 1, 0, 0},   {1, 1, -1, -1, 0, 0},  {1, -1, 1, -1, 0, 0},
    {1, 1, 1, -1, 0, 0},   {1, 1, -1, -1, 0, 0},  {1, -1, -1, -1, 0, 0}, {1, -1, 1, -1, 0, 0},
    {-1, -1, -1, 0, 0, 1}, {1, -1, -1, 0, 0, 1},  {1, 1, -1, 0, 0, 1},   {-1, -1, -1, 0, 0, 1},
    {1, 1, -1, 0, 0, 1},   {-1, 1, -1, 0, 0, 1},
};

constexpr int kRimPoints = 50;  // 49 segments; the last point repeats the first
constexpr long double kTwoPi = 6.283185307179586476925L;

struct RimPoint {
  float cosine, sine;
};

// The rim angle is stored as a float before its sine and cosine are taken.
RimPoint RimAt(int i) {
  const float theta = static_cast<float>(i * kTwoPi / 49);
  return {static_cast<float>(std::cos(static_cast<long double>(theta))),
          static_cast<float>(std::sin(static_cast<long double>(theta)))};
}

// The cone along +z: apex (0, 0, 1), base the unit circle at z = 0. Its side normals are left
// unnormalised; the device renormalises them.
SceneVertex* WriteConeSide(SceneVertex* out) {
  *out++ = {0, 0, 1, 0, 0, 1};
  for (int i = 0; i < kRimPoints; ++i) {
    const RimPoint rim = RimAt(i);
    *out++ = {rim.cosine, rim.sine, 0, rim.cosine, rim.sine, 1};
  }
  return out;
}

// Sine and cosine swap places on the base, which reverses the fan so it too runs clockwise
// seen from outside.
SceneVertex* WriteConeBase(SceneVertex* out) {
  *out++ = {0, 0, 0, 0, 0, -1};
  for (int i = 0; i < kRimPoints; ++i) {
    const RimPoint rim = RimAt(i);
    *out++ = {rim.sine, rim.cosine, 0, 0, 0, -1};
  }
  return out;
}

// The stored unit-diameter mesh, halved to a radius of about 0.25.
SceneVertex* WriteSphere(SceneVertex* out) {
  for (const MeshFace& face : MeshFaces) {
    for (int corner = 0; corner < 3; ++corner) {
      const MeshPoint& p = MeshPositions[face.Position[corner]];
      const MeshPoint& n = MeshNormals[face.Normal[corner]];
      *out++ = {p.x / 2, p.y / 2, p.z / 2, n.x, n.y, n.z};
    }
  }
  return out;
}

}  // namespace

void BuildSceneVertices(SceneVertex* out) {
  out = std::copy(std::begin(kRoom), std::end(kRoom), out);
  out = WriteConeSide(out);
  out = WriteConeBase(out);
  WriteSphere(out);
}

HRESULT TfrmD3D::InitVertex() {
  if (VertexBuffer) {
    VertexBuffer->Release();
    VertexBuffer = nullptr;
  }
  HRESULT result =
      Device->CreateVertexBuffer(kSceneBufferBytes, 0, kSceneFvf, D3DPOOL_DEFAULT, &VertexBuffer);
  if (FAILED(result)) return result;
  result = Device->SetStreamSource(0, VertexBuffer, sizeof(SceneVertex));
  if (FAILED(result)) return result;
  result = Device->SetVertexShader(kSceneFvf);
  if (FAILED(result)) return result;

  BYTE* data = nullptr;
  result = VertexBuffer->Lock(0, kSceneBufferBytes, &data, 0);
  if (FAILED(result)) return result;
  // Written straight through the locked pointer: nothing between Lock and Unlock can fail, so the
  // buffer is never left locked.
  BuildSceneVertices(reinterpret_cast<SceneVertex*>(data));
  return VertexBuffer->Unlock();
}
