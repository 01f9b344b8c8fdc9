/*
 * Builds named call sequences that give the fuzzer deep starting points: complete frames, odd
 * numbers, range limits, object lifetimes and call order. Each builder drives its own
 * CallSequenceWriter through the setup a draw needs, which is buffer, stream, vertex format,
 * vertex data and states, and then through frames of Clear, BeginScene, draws, EndScene and
 * Present. It returns the bytes with a name and three numbers, where a change to the draws or
 * presents has to be weighed against those numbers. Small helpers supply matrices, lights and
 * materials, and Seeds collects the results.
 */
#include "tests/fuzz/seeds.h"

#include <bit>
#include <initializer_list>
#include <limits>
#include <span>

#include "tests/fuzz/call_sequence_writer.h"

namespace fuzz {
namespace {

using W = CallSequenceWriter;

// The strides and buffer sizes below follow from these formats: a position and a normal take 12
// bytes each and a diffuse colour 4, giving 24, 16 and 28 bytes per vertex.
constexpr DWORD kXyzNormal = D3DFVF_XYZ | D3DFVF_NORMAL;
constexpr DWORD kXyzDiffuse = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr DWORD kXyzNormalDiffuse = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// The two ends of the finite range: squaring the largest float overflows to infinity, and squaring
// the smallest denormal underflows to zero, so a vector of denormals is not zero yet has a
// computed squared length of 0.
constexpr float kHuge = std::numeric_limits<float>::max();
constexpr float kDenormal = std::numeric_limits<float>::denorm_min();

// Fills row by row, so element 14 lands in m[3][2]. Elements left out stay zero; the list must not
// exceed sixteen.
D3DMATRIX Matrix(std::initializer_list<float> elements) {
  D3DMATRIX matrix{};
  int i = 0;
  for (float element : elements) {
    matrix.m[i / 4][i % 4] = element;
    ++i;
  }
  return matrix;
}

D3DMATRIX Identity() {
  return Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

// The program's camera: eye at z = 2.577 looking toward -z, so world x runs right to left.
D3DMATRIX ProgramView() {
  // Vectors are rows, so the translation sits in the last row and view depth is 2.577 - z. The
  // back wall at z = -1 gets depth 3.577, the front edge of the floor at z = 1 gets 1.577.
  return Matrix({-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 2.577f, 1});
}

// Field of view 1 radian, aspect 1, near 1, far 10: 1 / tan(0.5) and 10 / 9.
D3DMATRIX ProgramProjection() {
  // Depth d maps to (q * d - q) / d, with w equal to d: the near plane at 1 gives 0 and the far
  // plane at 10 gives (11.11 - 1.11) / 10 = 1.
  const float scale = 1.8304877f;
  const float q = 1.1111112f;
  return Matrix({scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, q, 1, 0, 0, -q, 0});
}

D3DCOLORVALUE Grey(float level) {
  return {level, level, level, 0};
}

// The attenuation factors weigh 1, d and d squared in the divisor: with 1, 1, 0 a point at
// distance 1 gets half the light. The spot members stay zero and are filled in by SpotLight.
D3DLIGHT8 PointLight(D3DVECTOR position, float range, float a0, float a1, float a2) {
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = light.Specular = light.Ambient = Grey(0.4f);
  light.Position = position;
  light.Range = range;
  light.Attenuation0 = a0;
  light.Attenuation1 = a1;
  light.Attenuation2 = a2;
  return light;
}

// Position, range and attenuation stay zero, as a directional light does not use them. Only the
// diffuse colour is set, so it adds no ambient or specular light.
D3DLIGHT8 DirectionalLight(D3DVECTOR direction) {
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = Grey(1.0f);
  light.Direction = direction;
  return light;
}

// Starts from a point light with constant attenuation 1, which leaves the cone as the only thing
// that dims the light within its range of 10. `theta` is the inner angle and `phi` the outer, both
// in radians.
D3DLIGHT8 SpotLight(D3DVECTOR position, D3DVECTOR direction, float theta, float phi,
                    float falloff) {
  D3DLIGHT8 light = PointLight(position, 10.0f, 1, 0, 0);
  light.Type = D3DLIGHT_SPOT;
  light.Direction = direction;
  light.Theta = theta;
  light.Phi = phi;
  light.Falloff = falloff;
  return light;
}

// Specular, emissive and power stay zero, so a seed that wants highlights has to set them itself.
D3DMATERIAL8 Material(float r, float g, float b) {
  D3DMATERIAL8 material{};
  material.Diffuse = material.Ambient = {r, g, b, 0};
  return material;
}

// Stores a packed colour in a float so that it can sit in a float vertex array. The result is
// meant to be copied, not calculated with: opaque red, 0xFFFF0000, is a NaN. The writer compares
// and emits bits, so the colour arrives intact.
float Colour(std::uint32_t argb) {
  return std::bit_cast<float>(argb);
}

// Loads `floats` into buffer `slot` through one lock of the whole buffer.
void Fill(W& w, int slot, std::span<const float> floats) {
  // A size of 0 at offset 0 asks for the whole buffer. Lock needs at least one pattern value,
  // hence the lone zero, and the pokes then supply the real data while the lock is held.
  w.Lock(slot, 0, 0, {0.0f});
  w.PokeAll(slot, 0, floats);
  w.Unlock(slot);
}

// Repeated in every frame by its callers. It turns culling on, so a seed that wants both sides
// drawn must set D3DCULL_NONE after this call.
void ProgramRenderStates(W& w, int device) {
  w.SetRenderState(device, D3DRS_CULLMODE, D3DCULL_CCW);
  w.SetRenderState(device, D3DRS_ZENABLE, D3DZB_TRUE);
  w.SetRenderState(device, D3DRS_AMBIENT, 0x00202020);
  w.SetRenderState(device, D3DRS_LIGHTING, TRUE);
  w.SetRenderState(device, D3DRS_NORMALIZENORMALS, TRUE);
}

// The room's floor and back wall, as the program stores them: position, then normal.
constexpr float kRoomPart[] = {
    -1, -1, 1,  0, 1, 0, 1,  -1, 1,  0, 1, 0, 1,  -1, -1, 0, 1, 0, -1, -1, 1,  0, 1, 0,
    1,  -1, -1, 0, 1, 0, -1, -1, -1, 0, 1, 0, -1, -1, -1, 0, 0, 1, 1,  -1, -1, 0, 0, 1,
    1,  1,  -1, 0, 0, 1, -1, -1, -1, 0, 0, 1, 1,  1,  -1, 0, 0, 1, -1, 1,  -1, 0, 0, 1,
};

// Triangles in clip space with colours: a list of two, then four vertices for a strip or fan.
constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0x800000FFu;
// Ten vertices of four floats. The list uses 0 to 5, and the strip and fan both start at 6. Depths
// lie on both sides of 0.5, the value ClipSpaceColours clears to.
const float kColoured[] = {
    -0.9f, -0.9f, 0.5f,  Colour(kRed),  0.9f,  -0.9f, 0.5f,  Colour(kGreen),
    0.0f,  0.9f,  0.5f,  Colour(kBlue), -0.5f, 0.5f,  0.2f,  Colour(kGreen),
    0.5f,  0.5f,  0.9f,  Colour(kRed),  0.0f,  -0.5f, 0.0f,  Colour(kBlue),
    -1.0f, -1.0f, 0.25f, Colour(kRed),  1.0f,  -1.0f, 0.25f, Colour(kGreen),
    -1.0f, 1.0f,  0.75f, Colour(kBlue), 1.0f,  1.0f,  0.75f, Colour(kRed),
};

Seed ProgramFrames() {
  W w;
  // Twelve vertices of 24 bytes, 288 in all. No device is created first, because device 0 exists
  // before the first operation.
  w.CreateVertexBuffer(0, 0, sizeof kRoomPart, kXyzNormal)
      .SetStreamSource(0, 0, 24)
      .SetVertexShader(0, kXyzNormal);
  Fill(w, 0, kRoomPart);
  w.SetTransform(0, D3DTS_VIEW, ProgramView())
      .SetTransform(0, D3DTS_PROJECTION, ProgramProjection());
  w.SetLight(0, 0, PointLight({0.5f, 0.75f, 1.5f}, 2.56f, 1, 1, 0))
      .SetLight(0, 1, PointLight({0.5f, 0.3f, 0.3f}, 2.5f, 1, 1, 0))
      .SetLight(0, 2, PointLight({0.5f, -0.3f, 0.3f}, 2.5f, 1, 1, 0))
      .SetLight(0, 3, DirectionalLight({-0.408f, -0.408f, -0.816f}));
  for (int frame = 0; frame < 2; ++frame) {
    w.Clear(0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00FFFFFF, 1.0f).BeginScene(0);
    ProgramRenderStates(w, 0);
    w.SetTransform(0, D3DTS_WORLD, Identity()).SetMaterial(0, Material(1, 1, 1));
    // The room is lit by the three point lights; the second loop below switches to the directional
    // light alone. Both loops write all four switches, so nothing carries over from the previous
    // draw or frame.
    for (DWORD light = 0; light < 4; ++light) w.LightEnable(0, light, light < 3);
    w.DrawPrimitive(0, D3DPT_TRIANGLELIST, 0, 4);
    for (DWORD light = 0; light < 4; ++light) w.LightEnable(0, light, light == 3);
    // Reads the back wall again as a fan: four triangles need six vertices, 6 to 11, which ends
    // exactly at the last one in the buffer.
    w.SetMaterial(0, Material(0, 0.5f, 1)).DrawPrimitive(0, D3DPT_TRIANGLEFAN, 6, 4);
    w.EndScene(0).Present(0);
  }
  // The 4 and the 2 after the bytes agree with two frames of two draws and one Present each.
  return {"program_frames", w.Bytes(), 4, 2, 2};
}

Seed ClipSpaceColours() {
  W w;
  w.CreateVertexBuffer(0, 0, sizeof kColoured, kXyzDiffuse)
      .SetStreamSource(0, 0, 16)
      .SetVertexShader(0, kXyzDiffuse);
  Fill(w, 0, kColoured);
  // No transforms are set, so the identity defaults apply and positions are already clip
  // coordinates. Lighting is off so that the vertex colours show.
  w.SetRenderState(0, D3DRS_LIGHTING, FALSE).SetRenderState(0, D3DRS_CULLMODE, D3DCULL_NONE);
  const DWORD shading[][2] = {{D3DRS_SHADEMODE, D3DSHADE_FLAT},
                              {D3DRS_ZFUNC, D3DCMP_GREATER},
                              {D3DRS_ZWRITEENABLE, FALSE},
                              {D3DRS_FILLMODE, D3DFILL_WIREFRAME}};
  // Each state is set after the Present, so the first pass uses the defaults and later passes keep
  // what earlier ones set. The first triangle lies at 0.5, equal to the cleared depth: it passes
  // the default less-or-equal test and fails once D3DCMP_GREATER is in force.
  for (const auto& state : shading) {
    w.Clear(0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00336699, 0.5f).BeginScene(0);
    w.DrawPrimitive(0, D3DPT_TRIANGLELIST, 0, 2)
        .DrawPrimitive(0, D3DPT_TRIANGLESTRIP, 6, 2)
        .DrawPrimitive(0, D3DPT_TRIANGLEFAN, 6, 2);
    w.EndScene(0).Present(0).SetRenderState(0, state[0], state[1]);
  }
  return {"clip_space_colours", w.Bytes(), 12, 4, 4};
}

// Sane positions with hostile normals, then hostile positions, under hostile worlds, lights,
// materials and depths.
Seed HostileValues() {
  W w(0, 0, kTeardownBuffersFirst);
  // Room for 40 vertices, so the draws below stay inside: 13 list triangles read 39, and a fan of
  // 30 starting at vertex 1 reads 32. The pattern is as long as Lock allows, four vertices.
  w.CreateVertexBuffer(0, 0, 24 * 40, kXyzNormal)
      .SetStreamSource(0, 0, 24)
      .SetVertexShader(0, kXyzNormal)
      .Lock(0, 0, 0,
            {-0.5f, -0.5f, 0.5f, kNaN,  0,      1,         0.5f, -0.5f, 0.5f,  kInf, -kInf, 0,
             0,     0.5f,  0.5f, kHuge, -kHuge, kDenormal, kNaN, 0.2f,  1e30f, 0,    0,     1})
      .Unlock(0);
  w.SetTransform(0, D3DTS_VIEW, ProgramView())
      .SetTransform(0, D3DTS_PROJECTION, ProgramProjection());
  // The identity comes first as a plain case. The all-zero matrix sends every vertex to w = 0, and
  // the last one leaves w denormal, so both strain the perspective divide.
  const D3DMATRIX worlds[] = {Identity(),
                              Matrix({kNaN, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
                              Matrix({kHuge, 0, 0, 0, 0, kHuge, 0, 0, 0, 0, kHuge, 0, 0, 0, 0, 1}),
                              Matrix({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                              Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, kDenormal})};
  w.SetLight(0, 0, DirectionalLight({kNaN, 0, 1}))
      .LightEnable(0, 0, TRUE)
      .SetLight(0, 1, PointLight({0, 0, 1}, 5, 1, 0, 0))
      .LightEnable(0, 1, TRUE);
  w.SetMaterial(0, Material(kInf, kNaN, -1));
  for (const D3DMATRIX& world : worlds) {
    w.Clear(0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f).BeginScene(0);
    ProgramRenderStates(w, 0);
    // Has to follow ProgramRenderStates, which would otherwise leave culling on and drop triangles
    // by their winding.
    w.SetRenderState(0, D3DRS_CULLMODE, D3DCULL_NONE)
        .SetTransform(0, D3DTS_WORLD, world)
        .DrawPrimitive(0, D3DPT_TRIANGLELIST, 0, 13)
        .DrawPrimitive(0, D3DPT_TRIANGLEFAN, 1, 30)
        .EndScene(0)
        .Present(0);
  }
  // A depth buffer cleared to NaN makes ordinary less or greater comparisons false, whichever
  // depth a pixel has. The world matrix is still the last one from the loop.
  w.Clear(0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, kNaN)
      .BeginScene(0)
      .DrawPrimitive(0, D3DPT_TRIANGLELIST, 0, 13)
      .EndScene(0)
      .Present(0);
  // Five worlds with two draws each plus one final draw make 11, and five Presents plus one make
  // 6.
  return {"hostile_values", w.Bytes(), 11, 6, 1};
}

Seed LightsOfEveryKind() {
  const float kRoomWithColours[] = {
      -1, -1, -1, 0, 0, 1, Colour(0xFF808080u), 1,  -1, -1, 0, 0, 1, Colour(0xFFFF0000u),
      1,  1,  -1, 0, 0, 1, Colour(0x00FFFFFFu), -1, 1,  -1, 0, 0, 1, Colour(0xFF0000FFu),
  };
  W w;
  w.CreateVertexBuffer(1, 0, sizeof kRoomWithColours, kXyzNormalDiffuse)
      .SetStreamSource(0, 1, 28)
      .SetVertexShader(0, kXyzNormalDiffuse);
  Fill(w, 1, kRoomWithColours);
  w.SetTransform(0, D3DTS_VIEW, ProgramView())
      .SetTransform(0, D3DTS_PROJECTION, ProgramProjection());
  // Pairs with `indices` below entry by entry, so both must keep the same length. The range of
  // 1e19 is chosen near a limit: its square, 1e38, still fits in a float.
  const D3DLIGHT8 lights[] = {
      PointLight({0, 0, 0.5f}, 0.0f, 1, 0, 0),   // reaches nothing
      PointLight({0, 0, 0.5f}, 1e19f, 0, 0, 0),  // no attenuation at all: divides by zero
      PointLight({0, 0, -1}, 3.0f, -1, -1, -1),  // negative attenuation
      PointLight({0, 0, -1}, kInf, 1, 0, 0),
      SpotLight({0, 0, 1}, {0, 0, -1}, 1.0f, 0.5f, 0.0f),  // inner cone wider than outer
      SpotLight({0, 0, 1}, {0, 0, -1}, 0.0f, 3.1415927f, 100.0f),
      SpotLight({0, 0, 1}, {0, 0, 0}, kNaN, kNaN, kNaN),
      DirectionalLight({0, 0, 0}),
      DirectionalLight({kDenormal, kDenormal, kDenormal}),
  };
  const DWORD indices[] = {0, 1, 2, 3, 4, 7, 8, 255, 0xFFFFFFFFu};
  for (std::size_t i = 0; i < std::size(lights); ++i) {
    // The switch is 2 for even entries and -1 for odd ones: both are nonzero without being TRUE,
    // so a comparison with TRUE would leave the lights off.
    w.SetLight(0, indices[i], lights[i]).LightEnable(0, indices[i], i % 2 == 0 ? 2 : -1);
  }
  D3DMATERIAL8 shiny = Material(1, 1, 1);
  shiny.Specular = Grey(1);
  shiny.Emissive = Grey(0.1f);
  // Such an exponent drives any base below 1 to zero and leaves exactly 1 as it is.
  shiny.Power = 1e10f;
  w.SetMaterial(0, shiny);
  const DWORD sources[][2] = {{D3DRS_SPECULARENABLE, TRUE},
                              {D3DRS_LOCALVIEWER, FALSE},
                              {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
                              {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR2},
                              {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR1},
                              {D3DRS_COLORVERTEX, FALSE},
                              {D3DRS_NORMALIZENORMALS, TRUE}};
  w.SetRenderState(0, D3DRS_CULLMODE, D3DCULL_NONE);
  // States are set before the frame and add up, so the seventh frame runs with all of them.
  // D3DMCS_COLOR2 asks for a second vertex colour that this format does not have.
  for (const auto& state : sources) {
    w.SetRenderState(0, state[0], state[1]);
    w.Clear(0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00400080, 1.0f).BeginScene(0);
    w.DrawPrimitive(0, D3DPT_TRIANGLEFAN, 0, 2).EndScene(0).Present(0);
  }
  return {"lights_of_every_kind", w.Bytes(), 7, 7, 7};
}

Seed RangeEdges() {
  W w;
  // Nine vertices, 216 bytes. The locks below probe that end: offset 216 with sizes 0 and 1, then
  // sums that wrap in 32 bits (1 + 0xFFFFFFFF is 0, 0xFFFFFFFF + 2 is 1), and finally byte 215,
  // the last one.
  w.CreateVertexBuffer(0, 0, 24 * 9, kXyzNormal)
      .SetStreamSource(0, 0, 24)
      .SetVertexShader(0, kXyzNormal)
      .Lock(0, 0, 0,
            {-0.5f, -0.5f, 0.5f, 0, 0, -1, 0.5f, -0.5f, 0.5f, 0, 0, -1, 0, 0.5f, 0.5f, 0, 0, -1})
      .Lock(0, 0, 0, {1})  // already locked
      .Unlock(0)
      .Unlock(0)  // not locked
      .Lock(0, 24 * 9, 0, {1})
      .Lock(0, 24 * 9, 1, {1})
      .Lock(0, 1, 0xFFFFFFFFu, {1})
      .Lock(0, 0xFFFFFFFFu, 2, {1})
      .Lock(0, 24 * 8, 24, {0.25f}, false)
      .Lock(0, 24 * 8 + 23, 1, {0.25f})
      .Unlock(0);
  w.SetRenderState(0, D3DRS_LIGHTING, FALSE)
      .SetRenderState(0, D3DRS_CULLMODE, D3DCULL_NONE)
      .Clear(0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f)
      .BeginScene(0);
  // The first pair uses all nine vertices as a list. The large ones look small after 32-bit
  // wrapping: 0x55555556 * 3 gives 2 vertices, start 0xFFFFFFFF plus 3 gives 2, and start
  // 0x80000000 times 24 bytes gives offset 0. Range checks need wider arithmetic or division to
  // refuse them.
  const UINT draws[][2] = {{0, 3},           {1, 2},           {7, 1},           {8, 1},
                           {0, 0},           {0xFFFFFFFFu, 1}, {0, 0xFFFFFFFFu}, {0, 0x55555556u},
                           {0x80000000u, 1}, {3, 0x7FFFFFFFu}};
  for (const auto& draw : draws) {
    for (DWORD type : {D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN})
      w.DrawPrimitive(0, type, draw[0], draw[1]);
  }
  // Points and lines, then 0 and 7, the neighbours just outside the valid types 1 to 6.
  for (DWORD type :
       {DWORD{D3DPT_POINTLIST}, DWORD{D3DPT_LINELIST}, DWORD{D3DPT_LINESTRIP}, 0u, 7u, 0xFFFFFFFFu})
    w.DrawPrimitive(0, type, 0, 1);
  // The format needs 24 bytes. 0 and 12 make vertices overlap, 13 and 25 misalign them, 216 puts
  // the second vertex exactly at the end of the buffer and 217 beyond it.
  for (UINT stride : {0u, 12u, 13u, 25u, 216u, 217u, 0xFFFFFFFFu}) {
    w.SetStreamSource(0, 0, stride).DrawPrimitive(0, D3DPT_TRIANGLELIST, 0, 1);
  }
  w.SetStreamSource(0, 0, 24, 1)
      .SetStreamSource(0, 4, 0)
      .DrawPrimitive(0, D3DPT_TRIANGLELIST, 0, 1);
  // The stream is bound again each time, because the calls above left stream 0 with other
  // arguments.
  for (DWORD fvf : {D3DFVF_XYZRHW, DWORD{0}, 0xFFFFFFFFu, D3DFVF_XYZ | D3DFVF_PSIZE}) {
    w.SetVertexShader(0, fvf).SetStreamSource(0, 0, 24).DrawPrimitive(0, D3DPT_TRIANGLELIST, 0, 1);
  }
  // A 12-byte format over a 24-byte stride: the normals are simply stepped over.
  w.SetVertexShader(0, D3DFVF_XYZ).DrawPrimitive(0, D3DPT_TRIANGLELIST, 0, 1);
  // One position takes 12 bytes, so 11 is one byte short and 12 is the smallest that holds a
  // vertex.
  for (UINT length : {0u, 1u, 11u, 12u, kMaxBufferBytes}) {
    w.CreateVertexBuffer(2, 0, length, D3DFVF_XYZ);
  }
  w.CreateVertexBuffer(3, 0, 64, D3DFVF_XYZ, 3).CreateVertexBuffer(3, 0, 64, 0xFFFFFFFFu);
  w.EndScene(0).Present(0);
  return {"range_edges", w.Bytes(), 2, 1, 1};
}

Seed ObjectLifecycles() {
  W w(0, 0, kTeardownRootFirst);
  // Target 3 in the AddRef and Release calls below is buffer slot 1, since targets 0 and 1 are
  // devices. It gains two references and gives back one, so one extra is left for the teardown.
  w.CreateDevice(1, 1, true, 0, 0, true)  // shows its frames in window 0
      .CreateVertexBuffer(0, 0, 24 * 3, kXyzNormal)
      .CreateVertexBuffer(1, 1, 24 * 3, kXyzNormal)
      .SetStreamSource(1, 0, 24)  // another device's buffer
      .SetStreamSource(1, 1, 24)
      .SetStreamSource(0, 0, 24)
      .SetVertexShader(1, kXyzNormal)
      .Lock(1, 0, 0, {-1, -1, 0.5f, 0, 0, -1, 1, -1, 0.5f, 0, 0, -1, 0, 1, 0.5f, 0, 0, -1})
      .Unlock(1)
      .AddRef(0)
      .AddRef(3)
      .AddRef(3)
      .Release(3)
      .GetAdapterDisplayMode(false)
      .GetAdapterDisplayMode(true);
  w.SetRenderState(1, D3DRS_LIGHTING, FALSE).SetRenderState(1, D3DRS_CULLMODE, D3DCULL_NONE);
  w.Clear(1, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f)
      .BeginScene(1)
      .DrawPrimitive(1, D3DPT_TRIANGLELIST, 0, 1)
      .EndScene(1);
  w.Present(1).Present(1, true).Present(0);
  // From here the order matters: buffer 0 is used after its device was released, then slot 0 is
  // filled anew. Device 1 shows its frames in window 0, so StopAccepting(0) affects both devices.
  w.ReleaseDevice(0)  // its buffer is still held and bound, so the pair lives on
      .Lock(0, 0, 0, {0.5f})
      .Unlock(0)
      .ReleaseBuffer(0)
      .CreateDevice(0, -1)  // no focus window
      .CreateDevice(0, 0, false)
      .Clear(0, D3DCLEAR_ZBUFFER, 0, 1.0f)  // no depth buffer to clear
      .StopAccepting(0)
      .Present(1)  // lost from here on
      .Present(1, true)
      .Present(0)
      .ReleaseRoot();  // the devices still hold it
  return {"object_lifecycles", w.Bytes(), 1, 3, 1};
}

Seed TinyTargets() {
  // Device 0 draws to a single pixel. Its triangle spans x from -1 to 1 at y = 1, so it covers the
  // whole target. Device 1 gets 128 x 1, and its triangle starts at x = 0, leaving the left 64
  // columns in the clear colour.
  W w(1, 2);  // windows of 1 x 1 and 0 x 0
  w.CreateDevice(1, 1, true, 128, 1)
      .CreateVertexBuffer(0, 0, 12 * 3, D3DFVF_XYZ)
      .CreateVertexBuffer(1, 1, 12 * 3, D3DFVF_XYZ)
      .SetStreamSource(0, 0, 12)
      .SetStreamSource(1, 1, 12)
      .SetVertexShader(0, D3DFVF_XYZ)
      .SetVertexShader(1, D3DFVF_XYZ)
      .Lock(0, 0, 0, {-3, -3, 0.5f, 3, -3, 0.5f, 0, 3, 0.5f})
      .Unlock(0)
      .Lock(1, 0, 0, {0, -3, 0.5f, 3, -3, 0.5f, 0, 3, 0.5f})  // covers the right half
      .Unlock(1);
  for (int device : {0, 1}) {
    w.SetRenderState(device, D3DRS_LIGHTING, FALSE)
        .SetRenderState(device, D3DRS_CULLMODE, D3DCULL_NONE);
  }
  for (int frame = 0; frame < 3; ++frame) {
    for (int device : {0, 1}) {
      w.Clear(device, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00123456, 1.0f)
          .BeginScene(device)
          .DrawPrimitive(device, D3DPT_TRIANGLELIST, 0, 1)
          .EndScene(device)
          .Present(device)
          .Present(device, true);
    }
    // Runs between frames: window 0 becomes 0 x 1, then window 1 becomes 50 x 1, then window 0
    // becomes 100 x 1. The sizes must stay below 256 to fit their byte.
    w.ResizeWindow(frame % 2, frame * 50, 1);
  }
  return {"tiny_targets", w.Bytes(), 6, 12, 3};
}

Seed SceneOrder() {
  // Walks through calls in the wrong order around one good frame: ending and drawing before any
  // scene, beginning twice, presenting inside the scene, drawing from a locked buffer and ending
  // twice. The four-byte lock writes 0 over an x that is already 0, so the triangle is unchanged
  // for the draw that follows the unlock.
  W w;
  w.CreateVertexBuffer(0, 0, 36, D3DFVF_XYZ)
      .SetStreamSource(0, 0, 12)
      .SetVertexShader(0, D3DFVF_XYZ)
      .Lock(0, 0, 0, {0, 0, 0.5f, 1, 0, 0.5f, 0, 1, 0.5f})
      .Unlock(0)
      .EndScene(0)
      .DrawPrimitive(0, D3DPT_TRIANGLELIST, 0, 1)
      .SetRenderState(0, D3DRS_CULLMODE, D3DCULL_NONE)
      .BeginScene(0)
      .BeginScene(0)
      .Clear(0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00FF00FF, 1.0f)
      .Present(0)
      .Lock(0, 0, 4, {0.0f})
      .DrawPrimitive(0, D3DPT_TRIANGLELIST, 0, 1)  // the buffer is locked
      .Unlock(0)
      .DrawPrimitive(0, D3DPT_TRIANGLELIST, 0, 1)
      .EndScene(0)
      .EndScene(0)
      .Present(0)
      .BeginScene(0)
      .ReleaseDevice(0);  // released inside a scene
  return {"scene_order", w.Bytes(), 1, 1, 1};
}

Seed ClearRectangles() {
  const LONG low = std::numeric_limits<LONG>::min();
  const LONG high = std::numeric_limits<LONG>::max();
  // In turn: an ordinary rectangle, one with its corners swapped, one whose width of 2^32 - 1
  // overflows a LONG, and one that crosses the left, top and right edges of the 64 x 48 window.
  // Coordinates are limited to values with a tag; others make the writer throw.
  const D3DRECT rects[] = {
      {5, 5, 20, 20}, {10, 10, 5, 5}, {low, low, high, high}, {-16, -1, 95, 1}};
  W w;
  // The three calls take the first rectangle, all four, and the last three. Depths of -1, infinity
  // and NaN lie outside the valid 0 to 1, and flag 0x8 is the first bit above target, depth and
  // stencil.
  w.ClearRects(0, std::span(rects, 1), D3DCLEAR_TARGET, 0x80FF0000u, 0.5f)
      .Present(0)
      .ClearRects(0, rects, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF00u, -1.0f)
      .ClearRects(0, std::span(rects + 1, 3), D3DCLEAR_ZBUFFER, 0, kInf)
      .Present(0)
      .ClearCountWithoutRects(0, 3, D3DCLEAR_TARGET)
      .ClearCountWithoutRects(0, 0xFFFFFFFFu, D3DCLEAR_TARGET)
      .Clear(0, D3DCLEAR_STENCIL, 0, 1.0f)
      .Clear(0, 0, 0, 1.0f)
      .Clear(0, 0x8, 0, 1.0f)
      .Clear(0, D3DCLEAR_TARGET, 0xFF0000FFu, kNaN)
      .Present(0, false, true)
      .Clear(0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00ABCDEF, kDenormal)
      .Present(0);
  return {"clear_rectangles", w.Bytes(), 0, 4, 1};
}

}  // namespace

// Builds all sequences anew on each call. Names become file names in the corpus directory, so a
// new builder needs a unique one, and it takes part only once it is listed here.
std::vector<Seed> Seeds() {
  return {ProgramFrames(),     ClipSpaceColours(), HostileValues(),
          LightsOfEveryKind(), RangeEdges(),       ObjectLifecycles(),
          TinyTargets(),       SceneOrder(),       ClearRectangles()};
}

}  // namespace fuzz
