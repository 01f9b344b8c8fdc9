// Vector arithmetic. Every result is computed into locals before the output is written, so an
// output may alias an input.
#include <cmath>

#include "dxgutils/DXGUtils.h"
#include "dxgutils/Extended.h"

using dxgutils::Extended;
using dxgutils::StoreFloat;

void VectorMake(float x, float y, float z, D3DVECTOR& out) {
  out = D3DVECTOR{x, y, z};
}

void VectorSubtract(const D3DVECTOR& a, const D3DVECTOR& b, D3DVECTOR& out) {
  out = D3DVECTOR{StoreFloat(Extended{a.x} - b.x), StoreFloat(Extended{a.y} - b.y),
                  StoreFloat(Extended{a.z} - b.z)};
}

void VectorScale(const D3DVECTOR& v, float s, D3DVECTOR& out) {
  out = D3DVECTOR{StoreFloat(Extended{v.x} * s), StoreFloat(Extended{v.y} * s),
                  StoreFloat(Extended{v.z} * s)};
}

void VectorDivide(const D3DVECTOR& v, float s, D3DVECTOR& out) {
  // A zero divisor yields the zero vector rather than infinities or NaNs, which keeps a zero
  // vector fixed under VectorNormalize.
  if (s == 0.0f) {
    out = D3DVECTOR{0.0f, 0.0f, 0.0f};
    return;
  }
  out = D3DVECTOR{StoreFloat(Extended{v.x} / s), StoreFloat(Extended{v.y} / s),
                  StoreFloat(Extended{v.z} / s)};
}

float VectorLength(const D3DVECTOR& v) {
  const Extended x = v.x;
  const Extended y = v.y;
  const Extended z = v.z;
  return StoreFloat(std::sqrt(x * x + y * y + z * z));
}

void VectorNormalize(const D3DVECTOR& v, D3DVECTOR& out) {
  VectorDivide(v, VectorLength(v), out);
}

float VectorDot(const D3DVECTOR& a, const D3DVECTOR& b) {
  return StoreFloat(Extended{a.x} * b.x + Extended{a.y} * b.y + Extended{a.z} * b.z);
}

void VectorCross(const D3DVECTOR& a, const D3DVECTOR& b, D3DVECTOR& out) {
  out = D3DVECTOR{StoreFloat(Extended{a.y} * b.z - Extended{a.z} * b.y),
                  StoreFloat(Extended{a.z} * b.x - Extended{a.x} * b.z),
                  StoreFloat(Extended{a.x} * b.y - Extended{a.y} * b.x)};
}
