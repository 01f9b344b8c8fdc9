// The stored constant matrices, the affine builders and the matrix product.
#include <cmath>

#include "dxgutils/DXGUtils.h"
#include "dxgutils/Extended.h"

using dxgutils::Extended;
using dxgutils::StoreFloat;

const D3DMATRIX IdentityMatrix = {{{1.0f, 0.0f, 0.0f, 0.0f,  //
                                    0.0f, 1.0f, 0.0f, 0.0f,  //
                                    0.0f, 0.0f, 1.0f, 0.0f,  //
                                    0.0f, 0.0f, 0.0f, 1.0f}}};

const D3DMATRIX ZeroMatrix = {};

void MultiplyMatrices(const D3DMATRIX& left, const D3DMATRIX& right, D3DMATRIX& out) {
  // Accumulating in place would read a half-written operand when `out` aliases one, so the
  // product is built in a local and copied out at the end.
  D3DMATRIX product = ZeroMatrix;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Each partial sum is rounded to float when stored; the results depend on this order.
      for (int k = 0; k < 4; ++k) {
        product.m[i][j] = StoreFloat(product.m[i][j] + Extended{left.m[i][k]} * right.m[k][j]);
      }
    }
  }
  out = product;
}

void BuildTranslationMatrix(float x, float y, float z, D3DMATRIX& out) {
  out = IdentityMatrix;
  out._41 = x;
  out._42 = y;
  out._43 = z;
}

void BuildScalingMatrix(float x, float y, float z, D3DMATRIX& out) {
  out = IdentityMatrix;
  out._11 = x;
  out._22 = y;
  out._33 = z;
}

void BuildRotationXMatrix(float angle, D3DMATRIX& out) {
  const Extended cosine = std::cos(Extended{angle});
  const Extended sine = std::sin(Extended{angle});
  out = IdentityMatrix;
  out._22 = StoreFloat(cosine);
  out._23 = StoreFloat(sine);
  out._32 = StoreFloat(-sine);
  out._33 = StoreFloat(cosine);
}
