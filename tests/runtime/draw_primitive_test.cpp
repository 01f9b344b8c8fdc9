// What DrawPrimitive accepts and hands to the pipeline, and what it refuses without drawing.
#include <cstdint>

#include "runtime_fixture.h"

namespace runtime_test {
namespace {

constexpr DWORD kSceneFvf = D3DFVF_XYZ | D3DFVF_NORMAL;
// Six floats of four bytes: three for the position and three for the normal.
constexpr UINT kVertexSize = 24;
constexpr UINT kVertices = 12;
constexpr UINT kLength = kVertices * kVertexSize;  // 288 bytes

// What a draw finds on the device; each field can be left out or spoilt on its own.
struct DrawSetup {
  // The defaults describe a draw that succeeds, so a test names only the field it wants to spoil.
  bool scene = true;
  bool stream = true;
  bool shader = true;
  UINT stride = kVertexSize;
  bool locked = false;
};

// Start is the first vertex and count is a number of primitives, not of vertices.
struct Draw {
  D3DPRIMITIVETYPE type;
  UINT start;
  UINT count;
};

// Gives each test a 12-vertex buffer that is not yet bound. Its contents are never written, since
// the tests look at results and the draw counter, not at pixels.
class DrawPrimitiveTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(device->CreateVertexBuffer(kLength, 0, kSceneFvf, D3DPOOL_DEFAULT, &buffer), S_OK);
  }

  void TearDown() override {
    // Null when creation failed or when a test has already given up its own reference.
    if (buffer != nullptr) buffer->Release();
    DeviceTest::TearDown();
  }

  // Applies the requested parts and skips the rest. The scene it opens stays open, so several
  // draws can follow one call. A failed ASSERT leaves only this function, not the test that called
  // it.
  void Prepare(const DrawSetup& setup) {
    if (setup.stream) {
      ASSERT_EQ(device->SetStreamSource(0, buffer, setup.stride), S_OK);
    }
    if (setup.shader) {
      ASSERT_EQ(device->SetVertexShader(kSceneFvf), S_OK);
    }
    if (setup.scene) {
      ASSERT_EQ(device->BeginScene(), S_OK);
    }
    if (setup.locked) {
      // The pointer goes unused; only the buffer's locked state matters.
      BYTE* data = nullptr;
      ASSERT_EQ(buffer->Lock(0, 0, &data, 0), S_OK);
    }
  }

  // The result of the draw, and whether it reached the pipeline.
  HRESULT Issue(const Draw& draw, bool* drawn) {
    // The device's own counter shows whether a draw got through, so a refusal that still drew
    // would be noticed.
    const std::uint64_t before = Self().DrawsIssued();
    const HRESULT result = device->DrawPrimitive(draw.type, draw.start, draw.count);
    *drawn = Self().DrawsIssued() != before;
    return result;
  }

  IDirect3DVertexBuffer8* buffer = nullptr;
};

TEST_F(DrawPrimitiveTest, DrawsReadingOnlyInsideTheBufferAreDrawn) {
  // 12 vertices: a list reads 3 per triangle, a strip or fan count + 2.
  const Draw draws[] = {
      {D3DPT_TRIANGLELIST, 0, 4},   {D3DPT_TRIANGLELIST, 3, 3},  {D3DPT_TRIANGLELIST, 11 - 2, 1},
      {D3DPT_TRIANGLESTRIP, 0, 10}, {D3DPT_TRIANGLESTRIP, 9, 1}, {D3DPT_TRIANGLEFAN, 0, 10},
      {D3DPT_TRIANGLEFAN, 5, 5},
  };
  Prepare({});
  for (const Draw& d : draws) {
    SCOPED_TRACE(::testing::Message() << d.type << " " << d.start << " " << d.count);
    // Starts as the opposite of what is expected, so the check cannot pass on a value left from
    // before.
    bool drawn = false;
    EXPECT_EQ(Issue(d, &drawn), S_OK);
    EXPECT_TRUE(drawn);
  }
}

TEST_F(DrawPrimitiveTest, DrawsReadingPastTheEndAreRefused) {
  // The closest misses need 13 vertices, such as the strip with 0 + (11 + 2). The huge numbers
  // would seem to fit if the sums wrapped at 32 bits: a strip count of 0xFFFFFFFF plus 2 becomes
  // 1.
  const Draw draws[] = {
      {D3DPT_TRIANGLELIST, 0, 5},
      {D3DPT_TRIANGLELIST, 1, 4},
      {D3DPT_TRIANGLELIST, 10, 1},
      {D3DPT_TRIANGLESTRIP, 0, 11},
      {D3DPT_TRIANGLEFAN, 10, 1},
      {D3DPT_TRIANGLELIST, 12, 1},
      {D3DPT_TRIANGLELIST, 0xFFFFFFFFu, 1},
      {D3DPT_TRIANGLELIST, 0, 0xFFFFFFFFu},   // 3 * count overflows 32 bits
      {D3DPT_TRIANGLESTRIP, 0, 0xFFFFFFFFu},  // count + 2 overflows 32 bits
      {D3DPT_TRIANGLEFAN, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {D3DPT_TRIANGLELIST, 2, 0x55555555u},  // start + 3 * count wraps to 1
      {D3DPT_TRIANGLELIST, 0x0AAAAAABu, 1},  // start * 24 wraps to byte 8
  };
  Prepare({});
  for (const Draw& d : draws) {
    SCOPED_TRACE(::testing::Message() << d.type << " " << d.start << " " << d.count);
    bool drawn = true;
    EXPECT_EQ(Issue(d, &drawn), D3DERR_INVALIDCALL);
    EXPECT_FALSE(drawn);
  }
}

// With 32-byte steps the 288 bytes hold vertices 0 to 8: vertex 8 ends at 8 * 32 + 24 = 280.
TEST_F(DrawPrimitiveTest, StrideWiderThanTheVertexShortensTheBuffer) {
  DrawSetup setup;
  setup.stride = 32;
  Prepare(setup);
  bool drawn = false;
  EXPECT_EQ(Issue({D3DPT_TRIANGLELIST, 0, 3}, &drawn), S_OK);
  EXPECT_TRUE(drawn);
  EXPECT_EQ(Issue({D3DPT_TRIANGLESTRIP, 0, 7}, &drawn), S_OK);
  EXPECT_TRUE(drawn);
  // Ten vertices would fit at the usual stride, but here vertex 9 ends at 9 * 32 + 24 = 312, past
  // byte 288.
  EXPECT_EQ(Issue({D3DPT_TRIANGLESTRIP, 0, 8}, &drawn), D3DERR_INVALIDCALL);
  EXPECT_FALSE(drawn);
}

struct RefusedCase {
  // Becomes part of the test's name, so it must be unique and use only letters, digits and
  // underscores.
  const char* name;
  DrawSetup setup;
  Draw draw;
};

class RefusedDrawTest : public DrawPrimitiveTest,
                        public ::testing::WithParamInterface<RefusedCase> {
 protected:
  void TearDown() override {
    // Undoes the lock taken by Prepare before the base class releases the buffer.
    if (GetParam().setup.locked) buffer->Unlock();
    DrawPrimitiveTest::TearDown();
  }
};

TEST_P(RefusedDrawTest, IsRefusedWithoutDrawing) {
  Prepare(GetParam().setup);
  bool drawn = true;
  EXPECT_EQ(Issue(GetParam().draw, &drawn), D3DERR_INVALIDCALL);
  EXPECT_FALSE(drawn);
}

// Reads vertices 0 to 2, well inside the buffer, so a refusal must come from the setup it is
// paired with.
constexpr Draw kOneTriangle{D3DPT_TRIANGLELIST, 0, 1};

// Each case has a single fault except the last. That one asks for no primitives, which succeeds
// inside a scene, and so shows that the missing scene is checked first.
INSTANTIATE_TEST_SUITE_P(
    MissingOrWrong, RefusedDrawTest,
    ::testing::Values(
        RefusedCase{"outside_a_scene", {.scene = false}, kOneTriangle},
        RefusedCase{"no_stream", {.stream = false}, kOneTriangle},
        RefusedCase{"no_vertex_shader", {.shader = false}, kOneTriangle},
        RefusedCase{"stride_below_the_vertex_size", {.stride = kVertexSize - 1}, kOneTriangle},
        RefusedCase{"zero_stride", {.stride = 0}, kOneTriangle},
        RefusedCase{"locked_buffer", {.locked = true}, kOneTriangle},
        RefusedCase{"unknown_type_0", {}, {static_cast<D3DPRIMITIVETYPE>(0), 0, 1}},
        RefusedCase{"point_list", {}, {D3DPT_POINTLIST, 0, 1}},
        RefusedCase{"line_list", {}, {D3DPT_LINELIST, 0, 1}},
        RefusedCase{"line_strip", {}, {D3DPT_LINESTRIP, 0, 1}},
        RefusedCase{"unknown_type_7", {}, {static_cast<D3DPRIMITIVETYPE>(7), 0, 1}},
        RefusedCase{"no_primitives_outside_a_scene", {.scene = false}, {D3DPT_TRIANGLELIST, 0, 0}}),
    [](const ::testing::TestParamInfo<RefusedCase>& tested) { return tested.param.name; });

TEST_F(DrawPrimitiveTest, NoPrimitivesSucceedWithoutDrawing) {
  Prepare({});
  bool drawn = true;
  EXPECT_EQ(Issue({D3DPT_TRIANGLELIST, 0, 0}, &drawn), S_OK);
  EXPECT_FALSE(drawn);
  // With nothing to read, even a start far past the end is accepted.
  EXPECT_EQ(Issue({D3DPT_TRIANGLEFAN, 0xFFFFFFFFu, 0}, &drawn), S_OK);
  EXPECT_FALSE(drawn);
}

TEST_F(DrawPrimitiveTest, UnlockedBufferCanBeDrawnAgain) {
  // The scene and bindings stay as they are between the two draws, so unlocking alone makes the
  // second succeed.
  Prepare({.locked = true});
  bool drawn = true;
  EXPECT_EQ(Issue({D3DPT_TRIANGLELIST, 0, 1}, &drawn), D3DERR_INVALIDCALL);
  ASSERT_EQ(buffer->Unlock(), S_OK);
  EXPECT_EQ(Issue({D3DPT_TRIANGLELIST, 0, 1}, &drawn), S_OK);
  EXPECT_TRUE(drawn);
}

TEST_F(DrawPrimitiveTest, LayoutsThePipelineCannotDrawAreRefusedAndTheLastOneKept) {
  // None of these includes a position.
  for (DWORD fvf : {DWORD{0}, D3DFVF_NORMAL, D3DFVF_DIFFUSE}) {
    EXPECT_EQ(device->SetVertexShader(fvf), D3DERR_INVALIDCALL) << fvf;
  }
  ASSERT_EQ(device->SetVertexShader(kSceneFvf), S_OK);
  EXPECT_EQ(device->SetVertexShader(0), D3DERR_INVALIDCALL);
  // Leaves the shader out, so the draw depends on the layout set earlier having survived the
  // refused 0.
  Prepare({.shader = false});
  bool drawn = false;
  EXPECT_EQ(Issue({D3DPT_TRIANGLELIST, 0, 1}, &drawn), S_OK);
  EXPECT_TRUE(drawn);
}

TEST_F(DrawPrimitiveTest, OnlyStreamZeroAndOwnBuffersCanBeBound) {
  EXPECT_EQ(device->SetStreamSource(1, buffer, kVertexSize), D3DERR_INVALIDCALL);

  MemoryWindow otherWindow(2, 2);
  D3DPRESENT_PARAMETERS p = ProgramParameters();
  IDirect3DDevice8* other = nullptr;
  ASSERT_EQ(CreateProgramDevice(root, &otherWindow, &p, &other), S_OK);
  // The buffer was created by the fixture's device, and another device must not accept it, even
  // with a correct stream and stride.
  EXPECT_EQ(other->SetStreamSource(0, buffer, kVertexSize), D3DERR_INVALIDCALL);
  other->Release();
}

TEST_F(DrawPrimitiveTest, BoundBufferStaysDrawableAfterTheProgramLetsGo) {
  Prepare({});
  // The one reference left is the device's, held through the stream binding.
  EXPECT_EQ(buffer->Release(), 1u);
  // Keeps TearDown from releasing a reference the test no longer owns.
  buffer = nullptr;
  bool drawn = false;
  EXPECT_EQ(Issue({D3DPT_TRIANGLELIST, 0, 4}, &drawn), S_OK);
  EXPECT_TRUE(drawn);
  // Binding null is the way to unbind, and a stride of 0 is accepted with it. The same draw is
  // then refused for want of a stream.
  EXPECT_EQ(device->SetStreamSource(0, nullptr, 0), S_OK);
  EXPECT_EQ(Issue({D3DPT_TRIANGLELIST, 0, 4}, &drawn), D3DERR_INVALIDCALL);
  EXPECT_FALSE(drawn);
}

}  // namespace
}  // namespace runtime_test
