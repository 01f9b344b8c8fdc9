// DXGUtils: the 3-D arithmetic the scene needs, on the device's own records.
//
// Conventions: matrices are row-major with points as row vectors multiplied on the left, so the
// translation sits in the fourth row and in a product A·B the transformation A applies first.
// Angles are in radians. Every operation carries its intermediates in extended precision
// (long double) and rounds each stored value once to a 32-bit float.
#pragma once

#include "device/d3d8types.h"

extern const D3DMATRIX IdentityMatrix;
extern const D3DMATRIX ZeroMatrix;

// Vector operations. Each output may be the same object as an input.
void VectorMake(float x, float y, float z, D3DVECTOR& out);
void VectorSubtract(const D3DVECTOR& a, const D3DVECTOR& b, D3DVECTOR& out);
void VectorScale(const D3DVECTOR& v, float s, D3DVECTOR& out);
// A zero divisor gives the zero vector, so normalising a zero vector gives it back.
void VectorDivide(const D3DVECTOR& v, float s, D3DVECTOR& out);
float VectorLength(const D3DVECTOR& v);
void VectorNormalize(const D3DVECTOR& v, D3DVECTOR& out);
float VectorDot(const D3DVECTOR& a, const D3DVECTOR& b);
void VectorCross(const D3DVECTOR& a, const D3DVECTOR& b, D3DVECTOR& out);

// Matrix builders and the product left·right. The output may be the same object as an operand.
void MultiplyMatrices(const D3DMATRIX& left, const D3DMATRIX& right, D3DMATRIX& out);
void BuildTranslationMatrix(float x, float y, float z, D3DMATRIX& out);
void BuildScalingMatrix(float x, float y, float z, D3DMATRIX& out);
// A positive angle turns +y toward +z.
void BuildRotationXMatrix(float angle, D3DMATRIX& out);

// Left-handed camera matrices. Both return S_OK, or E_INVALIDARG for degenerate input, in which
// case `out` is left untouched.
HRESULT BuildViewMatrix(D3DMATRIX& out, const D3DVECTOR& from, const D3DVECTOR& at,
                        const D3DVECTOR& worldUp);
HRESULT BuildProjectionMatrix(D3DMATRIX& out, float fov, float aspect, float nearPlane,
                              float farPlane);

// Record fillers: every field not named is zero.
// Diffuse = Ambient = (r, g, b, a).
void FillMaterial(D3DMATERIAL8& out, float r, float g, float b, float a);
// Directional light of diffuse colour (r, g, b, 0) along the normalised direction.
void FillDirectionalLight(const D3DVECTOR& direction, D3DLIGHT8& out, float r, float g, float b,
                          float range);
