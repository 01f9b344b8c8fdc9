/*
 * Decodes fuzz bytes into argument values, with a leading tag byte choosing between likely values
 * and raw bits. The colour, vector, material, light and rectangle readers chain the scalar ones,
 * so the order of their statements is part of the input format: reordering them changes what
 * existing inputs mean. Once the input runs out, tags read as 0 and each reader still returns a
 * value.
 */
#include "tests/fuzz/argument_choices.h"

#include <bit>
#include <iterator>

namespace fuzz {

// Tag 0x7F gives 127, 0x80 to 0xBF take two more bytes and 0xC0 to 0xDF four. Tag 0xE4 is 228, and
// 228 % 8 = 4 picks 0x55555556.
UINT ReadUint(ByteReader& in) {
  const std::uint8_t tag = in.U8();
  if (tag < kUintSmallEnd) return tag;
  if (tag < kUint16End) return in.U16();
  if (tag < kUint32End) return in.U32();
  return kEdgeUints[tag % std::size(kEdgeUints)];
}

float ReadFloat(ByteReader& in) {
  const std::uint8_t tag = in.U8();
  if (tag < kFloatSpecialEnd) return kSpecialFloats[tag % std::size(kSpecialFloats)];
  // Tags 0x40 to 0xDF span -2.5 to 2.46875; 0xB0 gives (176 - 144) / 32 = 1.
  if (tag < kFloatGridEnd) return static_cast<float>(tag - kFloatGridZero) * kFloatGridStep;
  return std::bit_cast<float>(in.U32());
}

// The table must not be empty, since its size is the divisor.
DWORD ReadChoice(ByteReader& in, std::span<const DWORD> table) {
  const std::uint8_t tag = in.U8();
  if (tag < kTableEnd) return table[tag % table.size()];
  return in.U32();
}

LONG ReadCoordinate(ByteReader& in) {
  const std::uint8_t tag = in.U8();
  // The band is -16 to 95. Tags 112 to 191 wrap round, so -16 to 63 come up twice as often as the
  // rest.
  if (tag < kCoordinateBandEnd) return kCoordinateBandLow + tag % kCoordinateBandWidth;
  return kEdgeCoordinates[tag % std::size(kEdgeCoordinates)];
}

bool ReadPointerPresent(ByteReader& in) {
  return (in.U8() & kEmptyPointer) != kEmptyPointer;
}

WindowSize ReadWindowSize(ByteReader& in) {
  const std::uint8_t tag = in.U8();
  if (tag < kUsualWindowEnd) return kWindowSizes[0];
  return kWindowSizes[tag % std::size(kWindowSizes)];
}

// An empty pointer still leaves `matrix` set to identity. Otherwise the result points at the
// caller's `matrix` and lives only as long as it does.
const D3DMATRIX* ReadMatrix(ByteReader& in, D3DMATRIX& matrix) {
  const auto kind = static_cast<MatrixKind>(in.U8() % static_cast<int>(MatrixKind::Count));
  matrix = D3DMATRIX{};
  for (int i = 0; i < 4; ++i) matrix.m[i][i] = 1.0f;
  switch (kind) {
    case MatrixKind::Identity:
      break;
    case MatrixKind::Full:
      for (auto& row : matrix.m)
        for (float& element : row) element = ReadFloat(in);
      break;
    case MatrixKind::OneElement: {
      const std::uint8_t at = in.U8();
      // Bits 2 and 3 pick the row, bits 0 and 1 the column: 0x0E is row 3, column 2.
      matrix.m[(at >> 2) & 3][at & 3] = ReadFloat(in);
      break;
    }
    case MatrixKind::Empty:
    case MatrixKind::Count:
      return nullptr;
  }
  return &matrix;
}

namespace {
// Separate statements fix the read order, which function arguments would leave unspecified.
D3DCOLORVALUE ReadColor(ByteReader& in) {
  D3DCOLORVALUE color;
  color.r = ReadFloat(in);
  color.g = ReadFloat(in);
  color.b = ReadFloat(in);
  color.a = ReadFloat(in);
  return color;
}

D3DVECTOR ReadVector(ByteReader& in) {
  D3DVECTOR vector;
  vector.x = ReadFloat(in);
  vector.y = ReadFloat(in);
  vector.z = ReadFloat(in);
  return vector;
}
}  // namespace

D3DMATERIAL8 ReadMaterial(ByteReader& in) {
  D3DMATERIAL8 material;
  material.Diffuse = ReadColor(in);
  material.Ambient = ReadColor(in);
  material.Specular = ReadColor(in);
  material.Emissive = ReadColor(in);
  material.Power = ReadFloat(in);
  return material;
}

D3DLIGHT8 ReadLight(ByteReader& in) {
  D3DLIGHT8 light;
  light.Type = static_cast<D3DLIGHTTYPE>(ReadChoice(in, kLightTypes));
  light.Diffuse = ReadColor(in);
  light.Specular = ReadColor(in);
  light.Ambient = ReadColor(in);
  light.Position = ReadVector(in);
  light.Direction = ReadVector(in);
  light.Range = ReadFloat(in);
  light.Falloff = ReadFloat(in);
  light.Attenuation0 = ReadFloat(in);
  light.Attenuation1 = ReadFloat(in);
  light.Attenuation2 = ReadFloat(in);
  light.Theta = ReadFloat(in);
  light.Phi = ReadFloat(in);
  return light;
}

// The corners are not sorted, so x1 may exceed x2 and y1 may exceed y2.
D3DRECT ReadRect(ByteReader& in) {
  D3DRECT rect;
  rect.x1 = ReadCoordinate(in);
  rect.y1 = ReadCoordinate(in);
  rect.x2 = ReadCoordinate(in);
  rect.y2 = ReadCoordinate(in);
  return rect;
}

}  // namespace fuzz
