// How fuzz bytes become runtime arguments. Every value starts with a tag byte that picks a
// likely value (small numbers, table entries, special floats) or announces raw bits, so the
// fuzzer reaches both the meaningful and the hostile ends of every argument cheaply. The writer
// of seed inputs uses the same tags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "device/d3d8types.h"
#include "tests/fuzz/byte_reader.h"

namespace fuzz {

// Unsigned values: the tag itself below kUintSmallEnd, then 16 bits, then 32 bits, then edges.
inline constexpr std::uint8_t kUintSmallEnd = 0x80;
inline constexpr std::uint8_t kUint16End = 0xC0;
inline constexpr std::uint8_t kUint32End = 0xE0;
inline constexpr std::uint32_t kEdgeUints[] = {
    0xFFFFFFFFu, 0xFFFFFFFEu, 0x80000000u, 0x7FFFFFFFu,
    0x55555556u,  // three times it wraps to 2
    0x40000000u, 0x00010000u, 0xAAAAAAABu,
};

// Floats: special values below kFloatSpecialEnd, a grid of 1/32 steps around zero (clip space)
// below kFloatGridEnd, raw bits above.
inline constexpr std::uint8_t kFloatSpecialEnd = 0x40;
inline constexpr std::uint8_t kFloatGridEnd = 0xE0;
inline constexpr int kFloatGridZero = 0x90;
inline constexpr float kFloatGridStep = 1.0f / 32;
inline constexpr float kSpecialFloats[] = {
    0.0f,
    -0.0f,
    1.0f,
    -1.0f,
    0.5f,
    2.0f,
    std::numeric_limits<float>::denorm_min(),
    -std::numeric_limits<float>::denorm_min(),
    1e-40f,  // denormal
    std::numeric_limits<float>::min(),
    std::numeric_limits<float>::max(),
    -std::numeric_limits<float>::max(),
    std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(),
    std::numeric_limits<float>::quiet_NaN(),
    -std::numeric_limits<float>::quiet_NaN(),
    1e30f,
    -1e30f,
    1e-30f,
    65535.0f,
    16777217.0f,
    2147483648.0f,
    -2147483904.0f,
    4294967296.0f,
    0.999999f,
    1.000001f,
    1e-7f,
    100.0f,
    -100.0f,
    8192.5f,
    0.3333333f,
    3.4e38f,
};

// Table choices: an entry below kTableEnd (tag modulo the table's size), raw 32 bits above.
inline constexpr std::uint8_t kTableEnd = 0xF0;

// A pointer argument is left empty when the low four bits of its tag are all set.
inline constexpr std::uint8_t kEmptyPointer = 0x0F;

inline constexpr DWORD kFvfs[] = {
    D3DFVF_XYZ | D3DFVF_NORMAL,
    D3DFVF_XYZ,
    D3DFVF_XYZ | D3DFVF_DIFFUSE,
    D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE,
    D3DFVF_XYZRHW,
    D3DFVF_XYZRHW | D3DFVF_DIFFUSE,
    D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR,
    D3DFVF_XYZ | D3DFVF_NORMAL | 0x100,  // one texture set
    D3DFVF_XYZ | D3DFVF_PSIZE,
    0x006,  // one blend weight
    0x00E,  // five blend weights
    0,
    D3DFVF_NORMAL,
    0xFFFFFFFFu,
};
inline constexpr DWORD kStrides[] = {24, 12, 16, 28, 0,  4,           20,          32,
                                     36, 1,  3,  13, 25, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u};
inline constexpr DWORD kRenderStates[] = {
    D3DRS_ZENABLE,
    D3DRS_FILLMODE,
    D3DRS_SHADEMODE,
    D3DRS_ZWRITEENABLE,
    D3DRS_ALPHATESTENABLE,
    D3DRS_LASTPIXEL,
    D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,
    D3DRS_CULLMODE,
    D3DRS_ZFUNC,
    D3DRS_ALPHAREF,
    D3DRS_ALPHAFUNC,
    D3DRS_DITHERENABLE,
    D3DRS_ALPHABLENDENABLE,
    D3DRS_FOGENABLE,
    D3DRS_SPECULARENABLE,
    D3DRS_LIGHTING,
    D3DRS_AMBIENT,
    D3DRS_COLORVERTEX,
    D3DRS_LOCALVIEWER,
    D3DRS_NORMALIZENORMALS,
    D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_SPECULARMATERIALSOURCE,
    D3DRS_AMBIENTMATERIALSOURCE,
    D3DRS_EMISSIVEMATERIALSOURCE,
    0,
    255,
    256,
    257,
};
inline constexpr DWORD kTransformStates[] = {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION, 0, 1, 16,
                                             257,         512};
inline constexpr DWORD kClearFlags[] = {
    D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER,
    D3DCLEAR_TARGET,
    D3DCLEAR_ZBUFFER,
    D3DCLEAR_STENCIL,
    D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
    0,
    0x8,
};
inline constexpr DWORD kPrimitiveTypes[] = {D3DPT_TRIANGLELIST,
                                            D3DPT_TRIANGLEFAN,
                                            D3DPT_TRIANGLESTRIP,
                                            D3DPT_POINTLIST,
                                            D3DPT_LINELIST,
                                            D3DPT_LINESTRIP,
                                            0,
                                            7};
inline constexpr DWORD kLightTypes[] = {D3DLIGHT_POINT, D3DLIGHT_SPOT, D3DLIGHT_DIRECTIONAL, 0, 4};
inline constexpr DWORD kDeviceTypes[] = {D3DDEVTYPE_HAL, D3DDEVTYPE_REF, D3DDEVTYPE_SW, 0, 4};
inline constexpr DWORD kBehaviorFlags[] = {
    D3DCREATE_SOFTWARE_VERTEXPROCESSING,
    D3DCREATE_HARDWARE_VERTEXPROCESSING,
    D3DCREATE_MIXED_VERTEXPROCESSING,
    D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE | D3DCREATE_MULTITHREADED,
    D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING,
    D3DCREATE_PUREDEVICE,
    0,
};
inline constexpr DWORD kBackBufferFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8,
                                               D3DFMT_R5G6B5,   D3DFMT_D16,     D3DFMT_R8G8B8};
inline constexpr DWORD kDepthFormats[] = {D3DFMT_D16, D3DFMT_D16_LOCKABLE, D3DFMT_D24S8,
                                          D3DFMT_D32, D3DFMT_UNKNOWN,      D3DFMT_X8R8G8B8};
inline constexpr DWORD kSwapEffects[] = {
    D3DSWAPEFFECT_DISCARD, D3DSWAPEFFECT_FLIP, D3DSWAPEFFECT_COPY, D3DSWAPEFFECT_COPY_VSYNC, 0, 5};
inline constexpr DWORD kStreams[] = {0, 1, 16};
inline constexpr DWORD kLightIndices[] = {0, 1, 2, 3, 4, 7, 8, 255, 0xFFFFFFFFu};
inline constexpr DWORD kBools[] = {TRUE, FALSE, 2, 0xFFFFFFFFu};
inline constexpr DWORD kPools[] = {D3DPOOL_DEFAULT, D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM, 3, 0xFF};
inline constexpr LONG kEdgeCoordinates[] = {std::numeric_limits<LONG>::min(),
                                            std::numeric_limits<LONG>::max(), -1, 65536, -65536};

// Window client sizes: mostly the usual small window, some degenerate, odd or thin ones.
struct WindowSize {
  int width;
  int height;
};
inline constexpr WindowSize kWindowSizes[] = {{64, 48}, {1, 1}, {0, 0},    {64, 1},
                                              {1, 48},  {3, 2}, {127, 95}, {128, 96}};
inline constexpr std::uint8_t kUsualWindowEnd = 0x80;  // tags below: 64 x 48

// Coordinates of clear rectangles: a band around the target below kCoordinateBandEnd.
inline constexpr std::uint8_t kCoordinateBandEnd = 0xC0;
inline constexpr int kCoordinateBandLow = -16;
inline constexpr int kCoordinateBandWidth = 112;

// Matrices: identity, sixteen floats, identity with one element replaced, or no matrix.
enum class MatrixKind : std::uint8_t { Identity, Full, OneElement, Empty, Count };

UINT ReadUint(ByteReader& in);
float ReadFloat(ByteReader& in);
DWORD ReadChoice(ByteReader& in, std::span<const DWORD> table);
LONG ReadCoordinate(ByteReader& in);
bool ReadPointerPresent(ByteReader& in);
WindowSize ReadWindowSize(ByteReader& in);

// Fills `matrix` and returns it, or returns nullptr for an empty pointer.
const D3DMATRIX* ReadMatrix(ByteReader& in, D3DMATRIX& matrix);
D3DMATERIAL8 ReadMaterial(ByteReader& in);
D3DLIGHT8 ReadLight(ByteReader& in);
D3DRECT ReadRect(ByteReader& in);

}  // namespace fuzz
