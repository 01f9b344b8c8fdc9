/*
 * Appends encoded runtime calls one after another to a single byte vector. The constructor lays
 * down the three header bytes; each public method then writes an opcode and its arguments and
 * returns the writer, so calls chain. Arguments pass through typed helpers that prefer a one-byte
 * tag and, where the format has one, fall back to a marker byte followed by the raw bits. Nothing
 * in the stream marks where an operation ends, so a byte added, dropped or reordered here changes
 * the meaning of all that follow. A helper that throws can leave half an operation behind, so a
 * writer is finished after an exception.
 */
#include "tests/fuzz/call_sequence_writer.h"

#include <bit>
#include <cmath>
#include <iterator>
#include <stdexcept>

#include "tests/fuzz/argument_choices.h"

namespace fuzz {
namespace {

// Tags are laid out in consecutive ranges, each ending where the next begins. The writer uses the
// first tag of a range, so these follow the limits of argument_choices.h instead of repeating
// numbers.
constexpr std::uint8_t kRawChoice = kTableEnd;
constexpr std::uint8_t kRawFloat = kFloatGridEnd;
constexpr std::uint8_t kUint16Tag = kUintSmallEnd;
constexpr std::uint8_t kUint32Tag = kUint16End;
constexpr std::uint8_t kEdgeUintTag = kUint32End;

int IndexOf(std::span<const DWORD> table, DWORD value) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i] == value) return static_cast<int>(i);
  return -1;
}

// Compares bit patterns, because == would never find a NaN and would take -0 for +0.
int SpecialFloatIndex(float value) {
  for (std::size_t i = 0; i < std::size(kSpecialFloats); ++i)
    if (std::bit_cast<std::uint32_t>(kSpecialFloats[i]) == std::bit_cast<std::uint32_t>(value))
      return static_cast<int>(i);
  return -1;
}

// The grid tag that decodes to exactly `value`, or -1.
int GridTag(float value) {
  // The range test is written negated so that NaN, which fails every comparison, is turned away
  // here too. It must come before the cast to int below, which is undefined for NaN and for values
  // an int cannot hold.
  const float steps = value / kFloatGridStep;
  if (!(std::fabs(steps) < 256.0f) || steps != std::nearbyint(steps)) return -1;
  const int tag = kFloatGridZero + static_cast<int>(steps);
  if (tag < kFloatSpecialEnd || tag >= kFloatGridEnd) return -1;
  // Division may round to a whole number of steps for a value that lies just beside the grid;
  // multiplying back accepts only an exact match.
  if (static_cast<float>(tag - kFloatGridZero) * kFloatGridStep != value) return -1;
  if (std::signbit(value) && value == 0.0f) return -1;  // the grid's zero is +0
  return tag;
}

}  // namespace

CallSequenceWriter::CallSequenceWriter(int window0, int window1, std::uint8_t teardown) {
  // Tags below kUsualWindowEnd give the usual window; others pick by their index.
  for (int window : {window0, window1}) {
    U8(window == 0 ? 0 : kUsualWindowEnd + static_cast<unsigned>(window));
  }
  U8(teardown);
}

CallSequenceWriter& CallSequenceWriter::Code(Op op) {
  U8(static_cast<unsigned>(op));
  return *this;
}

// Every byte goes through this check. Callers cast int arguments to unsigned, so a negative slot
// such as -1 arrives as 4294967295 and throws instead of being cut down to 255.
void CallSequenceWriter::U8(unsigned value) {
  if (value > 0xFF) throw std::out_of_range("byte value");
  bytes_.push_back(static_cast<std::uint8_t>(value));
}

// The low byte goes first. The high part is not masked, so a value above 0xFFFF throws in U8
// rather than losing bits.
void CallSequenceWriter::U16(unsigned value) {
  U8(value & 0xFF);
  U8(value >> 8);
}

// Least significant byte first: 0x00336699 becomes 99 66 33 00.
void CallSequenceWriter::U32(std::uint32_t value) {
  U16(value & 0xFFFF);
  U16(value >> 16);
}

// Costs one byte for small values and for the table's edge values, three up to 0xFFFF, and five
// for the rest.
void CallSequenceWriter::Uint(UINT value) {
  if (value < kUintSmallEnd) return U8(value);
  if (value <= 0xFFFF) {
    U8(kUint16Tag);
    return U16(value);
  }
  // Edge values are looked up only above 0xFFFF; a table entry at or below that has already been
  // written in one of the shorter forms above.
  for (std::size_t i = 0; i < std::size(kEdgeUints); ++i) {
    if (kEdgeUints[i] == value) return U8(kEdgeUintTag + static_cast<unsigned>(i));
  }
  U8(kUint32Tag);
  U32(value);
}

// A grid or special value takes one byte, anything else five. The raw form carries the bits
// unchanged, so NaN payloads and packed colours survive.
void CallSequenceWriter::Float(float value) {
  if (const int grid = GridTag(value); grid >= 0) return U8(static_cast<unsigned>(grid));
  if (const int special = SpecialFloatIndex(value); special >= 0) {
    return U8(static_cast<unsigned>(special));
  }
  U8(kRawFloat);
  U32(std::bit_cast<std::uint32_t>(value));
}

// A value outside the table is still expressible, as the marker and four raw bytes, which is how
// callers pass invalid enum values.
void CallSequenceWriter::Choice(std::span<const DWORD> table, DWORD value) {
  if (const int index = IndexOf(table, value); index >= 0) {
    return U8(static_cast<unsigned>(index));
  }
  U8(kRawChoice);
  U32(value);
}

void CallSequenceWriter::Pointer(bool present) {
  U8(present ? 0 : kEmptyPointer);
}

void CallSequenceWriter::Color(const D3DCOLORVALUE& color) {
  for (float channel : {color.r, color.g, color.b, color.a}) Float(channel);
}

void CallSequenceWriter::Vector(const D3DVECTOR& vector) {
  for (float component : {vector.x, vector.y, vector.z}) Float(component);
}

// Unlike the other numbers, coordinates have no raw form: a value is either inside the band,
// written as its distance from the low end, or one of the edge values.
void CallSequenceWriter::Coordinate(LONG value) {
  if (value >= kCoordinateBandLow && value < kCoordinateBandLow + kCoordinateBandWidth) {
    return U8(static_cast<unsigned>(value - kCoordinateBandLow));
  }
  // Tags past the band select an edge value by remainder, so the search runs over the tags
  // themselves and takes the first that lands on the value.
  for (unsigned tag = kCoordinateBandEnd; tag <= 0xFF; ++tag) {
    if (kEdgeCoordinates[tag % std::size(kEdgeCoordinates)] == value) return U8(tag);
  }
  throw std::out_of_range("coordinate without a tag");
}

void CallSequenceWriter::Rect(const D3DRECT& rect) {
  for (LONG value : {rect.x1, rect.y1, rect.x2, rect.y2}) Coordinate(value);
}

CallSequenceWriter& CallSequenceWriter::CreateDevice(int slot, int window, bool depth, UINT width,
                                                     UINT height, bool otherWindow) {
  Code(Op::CreateDevice).U8(static_cast<unsigned>(slot));
  U8(window < 0 ? 6 : static_cast<unsigned>(window));  // 6 % 7 == 6 asks without a focus window
  const bool sized = width != 0 || height != 0;
  // Bit 0x01 drops the depth buffer, 0x04 announces an explicit size and 0x80 swaps the device
  // window. Asking for depth and a size of 128 x 1 gives 0x04, then 128 and 1.
  U8((depth ? 0u : 0x01u) | (sized ? 0x04u : 0u) | (otherWindow ? 0x80u : 0u));
  // This byte and the size bytes below exist only when their flag is set; writing them without it
  // would shift the adapter and the choices after it.
  if (!depth) U8(0);
  if (sized) {
    // Each dimension is a single byte, so back buffers above 255 throw. If just one dimension is
    // given, the other is written as 0.
    U8(width);
    U8(height);
  }
  U8(0);  // adapter 0
  Choice(kDeviceTypes, D3DDEVTYPE_HAL);
  Choice(kBehaviorFlags, D3DCREATE_SOFTWARE_VERTEXPROCESSING);
  return *this;
}

CallSequenceWriter& CallSequenceWriter::ReleaseDevice(int slot) {
  Code(Op::ReleaseDevice).U8(static_cast<unsigned>(slot));
  return *this;
}

CallSequenceWriter& CallSequenceWriter::ReleaseRoot() {
  return Code(Op::ReleaseRoot);
}

CallSequenceWriter& CallSequenceWriter::GetAdapterDisplayMode(bool withMode) {
  Code(Op::GetAdapterDisplayMode).U8(0);
  Pointer(withMode);
  return *this;
}

CallSequenceWriter& CallSequenceWriter::CreateVertexBuffer(int slot, int device, UINT length,
                                                           DWORD fvf, DWORD pool) {
  Code(Op::CreateVertexBuffer).U8(static_cast<unsigned>(slot));
  U8(static_cast<unsigned>(device));
  Uint(length);
  Uint(0);  // usage
  Choice(kFvfs, fvf);
  Choice(kPools, pool);
  Pointer(true);
  return *this;
}

CallSequenceWriter& CallSequenceWriter::ReleaseBuffer(int slot) {
  Code(Op::ReleaseBuffer).U8(static_cast<unsigned>(slot));
  return *this;
}

CallSequenceWriter& CallSequenceWriter::AddRef(int target) {
  Code(Op::AddRef).U8(static_cast<unsigned>(target));
  return *this;
}

CallSequenceWriter& CallSequenceWriter::Release(int target) {
  Code(Op::Release).U8(static_cast<unsigned>(target));
  return *this;
}

CallSequenceWriter& CallSequenceWriter::Lock(int slot, UINT offset, UINT size,
                                             std::initializer_list<float> pattern, bool withOut) {
  // The length is stored minus one below, so an empty pattern has no encoding. The limit of 24
  // floats is four vertices of position and normal.
  if (pattern.size() == 0 || pattern.size() > 24) throw std::out_of_range("pattern length");
  Code(Op::Lock).U8(static_cast<unsigned>(slot));
  Uint(offset);
  Uint(size);
  Uint(0);  // flags
  Pointer(withOut);
  U8(static_cast<unsigned>(pattern.size() - 1));
  for (float value : pattern) Float(value);
  return *this;
}

CallSequenceWriter& CallSequenceWriter::Poke(int slot, UINT position, float value) {
  Code(Op::Poke).U8(static_cast<unsigned>(slot));
  Uint(position);
  Float(value);
  return *this;
}

// Every float becomes a Poke operation of its own, four bytes after the previous one, so 72 floats
// cost 72 operations. Call it between Lock and Unlock of the same slot.
CallSequenceWriter& CallSequenceWriter::PokeAll(int slot, UINT position,
                                                std::span<const float> values) {
  for (float value : values) {
    Poke(slot, position, value);
    position += sizeof(float);
  }
  return *this;
}

CallSequenceWriter& CallSequenceWriter::Unlock(int slot) {
  Code(Op::Unlock).U8(static_cast<unsigned>(slot));
  return *this;
}

// The stream is written before the buffer, although it comes last in the parameter list.
CallSequenceWriter& CallSequenceWriter::SetStreamSource(int device, int buffer, UINT stride,
                                                        UINT stream) {
  Code(Op::SetStreamSource).U8(static_cast<unsigned>(device));
  Choice(kStreams, stream);
  U8(static_cast<unsigned>(buffer));
  Choice(kStrides, stride);
  return *this;
}

CallSequenceWriter& CallSequenceWriter::SetVertexShader(int device, DWORD fvf) {
  Code(Op::SetVertexShader).U8(static_cast<unsigned>(device));
  Choice(kFvfs, fvf);
  return *this;
}

CallSequenceWriter& CallSequenceWriter::Clear(int device, DWORD flags, D3DCOLOR color, float z) {
  Code(Op::Clear).U8(static_cast<unsigned>(device));
  // This byte selects the form of the call: 0 for none, 1 to 4 for that many rectangles, and 5 for
  // a bare count with no rectangles behind it.
  U8(0);  // no rectangles
  Choice(kClearFlags, flags);
  // Colours are always four raw bytes, with no tag in front, unlike the depth and stencil values
  // that follow.
  U32(color);
  Float(z);
  Uint(0);
  return *this;
}

CallSequenceWriter& CallSequenceWriter::ClearRects(int device, std::span<const D3DRECT> rects,
                                                   DWORD flags, D3DCOLOR color, float z) {
  // Larger counts must be refused here, since 5 would be read as the form that
  // ClearCountWithoutRects writes.
  if (rects.empty() || rects.size() > 4) throw std::out_of_range("clear rectangles");
  Code(Op::Clear).U8(static_cast<unsigned>(device));
  U8(static_cast<unsigned>(rects.size()));
  for (const D3DRECT& rect : rects) Rect(rect);
  Choice(kClearFlags, flags);
  U32(color);
  Float(z);
  Uint(0);
  return *this;
}

CallSequenceWriter& CallSequenceWriter::ClearCountWithoutRects(int device, UINT count,
                                                               DWORD flags) {
  Code(Op::Clear).U8(static_cast<unsigned>(device));
  U8(5);
  Uint(count);
  Choice(kClearFlags, flags);
  U32(0);
  Float(1.0f);
  Uint(0);
  return *this;
}

CallSequenceWriter& CallSequenceWriter::BeginScene(int device) {
  Code(Op::BeginScene).U8(static_cast<unsigned>(device));
  return *this;
}

CallSequenceWriter& CallSequenceWriter::EndScene(int device) {
  Code(Op::EndScene).U8(static_cast<unsigned>(device));
  return *this;
}

CallSequenceWriter& CallSequenceWriter::Present(int device, bool elsewhere, bool withRects) {
  Code(Op::Present).U8(static_cast<unsigned>(device));
  U8((elsewhere ? 1u : 0u) | (withRects ? 2u : 0u));
  return *this;
}

CallSequenceWriter& CallSequenceWriter::SetRenderState(int device, DWORD state, DWORD value) {
  Code(Op::SetRenderState).U8(static_cast<unsigned>(device));
  Choice(kRenderStates, state);
  Uint(value);
  return *this;
}

CallSequenceWriter& CallSequenceWriter::GetRenderState(int device, DWORD state, bool withOut) {
  Code(Op::GetRenderState).U8(static_cast<unsigned>(device));
  Choice(kRenderStates, state);
  Pointer(withOut);
  return *this;
}

CallSequenceWriter& CallSequenceWriter::SetTransform(int device, DWORD state,
                                                     const D3DMATRIX& matrix) {
  Code(Op::SetTransform).U8(static_cast<unsigned>(device));
  Choice(kTransformStates, state);
  // The kind byte decides what follows: Full is followed by sixteen floats, row by row, while
  // SetTransformEmpty writes Empty and stops there.
  U8(static_cast<unsigned>(MatrixKind::Full));
  for (const auto& row : matrix.m)
    for (float element : row) Float(element);
  return *this;
}

CallSequenceWriter& CallSequenceWriter::SetTransformEmpty(int device, DWORD state) {
  Code(Op::SetTransform).U8(static_cast<unsigned>(device));
  Choice(kTransformStates, state);
  U8(static_cast<unsigned>(MatrixKind::Empty));
  return *this;
}

CallSequenceWriter& CallSequenceWriter::GetTransform(int device, DWORD state, bool withOut) {
  Code(Op::GetTransform).U8(static_cast<unsigned>(device));
  Choice(kTransformStates, state);
  Pointer(withOut);
  return *this;
}

// Seventeen floats in the member order of D3DMATERIAL8: four colours of four channels, then the
// power.
CallSequenceWriter& CallSequenceWriter::SetMaterial(int device, const D3DMATERIAL8& material) {
  Code(Op::SetMaterial).U8(static_cast<unsigned>(device));
  Pointer(true);
  Color(material.Diffuse);
  Color(material.Ambient);
  Color(material.Specular);
  Color(material.Emissive);
  Float(material.Power);
  return *this;
}

// After the type come 25 floats in the member order of D3DLIGHT8: three colours, two vectors and
// seven scalars. Specular goes before Ambient here, the reverse of SetMaterial.
CallSequenceWriter& CallSequenceWriter::SetLight(int device, DWORD index, const D3DLIGHT8& light) {
  Code(Op::SetLight).U8(static_cast<unsigned>(device));
  Choice(kLightIndices, index);
  Pointer(true);
  Choice(kLightTypes, light.Type);
  Color(light.Diffuse);
  Color(light.Specular);
  Color(light.Ambient);
  Vector(light.Position);
  Vector(light.Direction);
  for (float value : {light.Range, light.Falloff, light.Attenuation0, light.Attenuation1,
                      light.Attenuation2, light.Theta, light.Phi})
    Float(value);
  return *this;
}

// The cast keeps the bits of odd BOOL values, so -1 is written as 0xFFFFFFFF and can reach the
// runtime as something other than TRUE.
CallSequenceWriter& CallSequenceWriter::LightEnable(int device, DWORD index, BOOL enable) {
  Code(Op::LightEnable).U8(static_cast<unsigned>(device));
  Choice(kLightIndices, index);
  Choice(kBools, static_cast<DWORD>(enable));
  return *this;
}

// `start` counts vertices and `count` counts primitives; both stay unbounded so that callers can
// ask for ranges far outside a buffer.
CallSequenceWriter& CallSequenceWriter::DrawPrimitive(int device, DWORD type, UINT start,
                                                      UINT count) {
  Code(Op::DrawPrimitive).U8(static_cast<unsigned>(device));
  Choice(kPrimitiveTypes, type);
  Uint(start);
  Uint(count);
  return *this;
}

CallSequenceWriter& CallSequenceWriter::ResizeWindow(int window, int width, int height) {
  Code(Op::ResizeWindow).U8(static_cast<unsigned>(window));
  U8(static_cast<unsigned>(width));
  U8(static_cast<unsigned>(height));
  return *this;
}

CallSequenceWriter& CallSequenceWriter::StopAccepting(int window) {
  Code(Op::StopAccepting).U8(static_cast<unsigned>(window));
  return *this;
}

}  // namespace fuzz
