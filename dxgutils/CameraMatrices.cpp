// View and projection matrices for a left-handed camera with row vectors.
//
// Thresholds are the 32-bit floats 1e-6f and 0.01f. Lengths are compared as the floats they are
// stored as; the depth range and the sine of the half field of view are compared in extended
// precision against the same float thresholds, widened exactly. Only a value strictly below its
// threshold is refused, so a length of exactly 1e-6f or a depth range of exactly 0.01f passes.
#include <array>
#include <cmath>

#include "dxgutils/DXGUtils.h"
#include "dxgutils/Extended.h"

using dxgutils::Extended;
using dxgutils::StoreFloat;

namespace {

constexpr float kMinLength = 1e-6f;
constexpr float kMinDepthRange = 0.01f;
constexpr float kMinHalfFovSine = 0.01f;

// Removes from `v` its component along the unit vector `axis`; returns the length of the rest.
float RejectFromAxis(const D3DVECTOR& v, const D3DVECTOR& axis, D3DVECTOR& out) {
  D3DVECTOR along;
  VectorScale(axis, VectorDot(v, axis), along);
  VectorSubtract(v, along, out);
  return VectorLength(out);
}

// The up direction is worldUp made perpendicular to the view; when worldUp is (nearly) parallel
// to the view, +y and then +z stand in for it.
bool FindUnitUp(const D3DVECTOR& view, const D3DVECTOR& worldUp, D3DVECTOR& up) {
  const std::array<D3DVECTOR, 3> candidates = {worldUp, D3DVECTOR{0.0f, 1.0f, 0.0f},
                                               D3DVECTOR{0.0f, 0.0f, 1.0f}};
  for (const D3DVECTOR& candidate : candidates) {
    const float length = RejectFromAxis(candidate, view, up);
    if (!(length < kMinLength)) {
      VectorDivide(up, length, up);
      return true;
    }
  }
  return false;
}

// The camera axes go into the columns; the fourth row moves the eye to the origin.
void WriteViewMatrix(const D3DVECTOR& from, const D3DVECTOR& right, const D3DVECTOR& up,
                     const D3DVECTOR& view, D3DMATRIX& out) {
  out = D3DMATRIX{{{right.x, up.x, view.x, 0.0f,  //
                    right.y, up.y, view.y, 0.0f,  //
                    right.z, up.z, view.z, 0.0f,  //
                    -VectorDot(from, right), -VectorDot(from, up), -VectorDot(from, view), 1.0f}}};
}

}  // namespace

HRESULT BuildViewMatrix(D3DMATRIX& out, const D3DVECTOR& from, const D3DVECTOR& at,
                        const D3DVECTOR& worldUp) {
  D3DVECTOR view;
  VectorSubtract(at, from, view);
  const float distance = VectorLength(view);
  if (distance < kMinLength) {
    return E_INVALIDARG;
  }
  VectorDivide(view, distance, view);

  D3DVECTOR up;
  if (!FindUnitUp(view, worldUp, up)) {
    return E_INVALIDARG;
  }
  D3DVECTOR right;
  VectorCross(up, view, right);
  WriteViewMatrix(from, right, up, view, out);
  return S_OK;
}

HRESULT BuildProjectionMatrix(D3DMATRIX& out, float fov, float aspect, float nearPlane,
                              float farPlane) {
  const Extended depthRange = Extended{farPlane} - nearPlane;
  if (std::fabs(depthRange) < kMinDepthRange) {
    return E_INVALIDARG;
  }
  const Extended halfFov = Extended{fov} / 2;
  const Extended sine = std::sin(halfFov);
  if (std::fabs(sine) < kMinHalfFovSine) {
    return E_INVALIDARG;
  }

  // Depth `nearPlane` maps to 0 and `farPlane` to 1 after the division by w, which _34 = 1 makes
  // a copy of view-space z.
  const float h = StoreFloat(std::cos(halfFov) / sine);
  const float w = StoreFloat(Extended{aspect} * h);
  const float q = StoreFloat(Extended{farPlane} / depthRange);
  out = ZeroMatrix;
  out._11 = w;
  out._22 = h;
  out._33 = q;
  out._34 = 1.0f;
  out._43 = StoreFloat(-Extended{q} * nearPlane);
  return S_OK;
}
