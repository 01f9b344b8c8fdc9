// The device hands its state to the pipeline: one triangle covering the whole target, drawn with
// identity transforms, shows the colour the published lighting rules give for the state set.
#include <cstring>

#include "runtime_fixture.h"

namespace runtime_test {
namespace {

constexpr DWORD kSceneFvf = D3DFVF_XYZ | D3DFVF_NORMAL;

struct SceneVertex {
  float x, y, z, nx, ny, nz;
};

// In clip space already (all transforms identity): the triangle reaches past every edge of the
// target at depth 0.5, runs clockwise on screen and faces the viewer (normal toward -z).
constexpr SceneVertex kCover[3] = {
    {-1, -1, 0.5f, 0, 0, -1},
    {-1, 3, 0.5f, 0, 0, -1},
    {3, -1, 0.5f, 0, 0, -1},
};

D3DMATERIAL8 WhiteAmbientMaterial() {
  D3DMATERIAL8 material{};
  material.Ambient = {1, 1, 1, 0};
  material.Diffuse = {1, 1, 1, 0};
  return material;
}

class DrawPixelsTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(device->CreateVertexBuffer(sizeof kCover, 0, kSceneFvf, D3DPOOL_DEFAULT, &buffer),
              S_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), S_OK);
    std::memcpy(data, kCover, sizeof kCover);
    ASSERT_EQ(buffer->Unlock(), S_OK);
    ASSERT_EQ(device->SetStreamSource(0, buffer, sizeof(SceneVertex)), S_OK);
    ASSERT_EQ(device->SetVertexShader(kSceneFvf), S_OK);
    const D3DMATERIAL8 material = WhiteAmbientMaterial();
    ASSERT_EQ(device->SetMaterial(&material), S_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_AMBIENT, 0x00FF0000), S_OK);
  }

  void TearDown() override {
    if (buffer != nullptr) buffer->Release();
    DeviceTest::TearDown();
  }

  // Clears to `background` at depth `clearDepth`, draws the triangle and presents.
  void DrawFrame(D3DCOLOR background, float clearDepth) {
    ASSERT_EQ(
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, clearDepth, 0),
        S_OK);
    ASSERT_EQ(device->BeginScene(), S_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), S_OK);
    ASSERT_EQ(device->EndScene(), S_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  }

  void ExpectEveryPixel(std::uint32_t expected) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        ASSERT_EQ(window.Pixel(x, y), expected) << x << "," << y;
      }
    }
  }

  IDirect3DVertexBuffer8* buffer = nullptr;
};

// Ambient 0x00FF0000 on a white ambient material, no lights: pure red.
TEST_F(DrawPixelsTest, GlobalAmbientAndMaterialReachThePipeline) {
  DrawFrame(0x00000000, 1.0f);
  ExpectEveryPixel(0x00FF0000);
  const std::uint16_t depth = Self().DepthAt(3, 3);
  EXPECT_GE(depth, 32767);  // z = 0.5 written into the depth buffer
  EXPECT_LE(depth, 32768);
}

// A blue directional light shining along +z meets the normal (0, 0, -1) head on: N.L = 1, so
// the white diffuse material adds full blue to the red ambient.
TEST_F(DrawPixelsTest, EnabledLightsReachThePipeline) {
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {0, 0, 1, 0};
  light.Direction = {0, 0, 1};
  ASSERT_EQ(device->SetLight(3, &light), S_OK);
  ASSERT_EQ(device->LightEnable(3, TRUE), S_OK);
  DrawFrame(0x00000000, 1.0f);
  ExpectEveryPixel(0x00FF00FF);

  ASSERT_EQ(device->LightEnable(3, FALSE), S_OK);
  DrawFrame(0x00000000, 1.0f);
  ExpectEveryPixel(0x00FF0000);
}

TEST_F(DrawPixelsTest, StateThatHidesTheTriangleLeavesTheClearColour) {
  struct Case {
    const char* name;
    void (*change)(IDirect3DDevice8*);
    float clearDepth;
  };
  const Case cases[] = {
      {"world moved off screen",
       [](IDirect3DDevice8* d) {
         D3DMATRIX world{};
         world._11 = world._22 = world._33 = world._44 = 1.0f;
         world._41 = 10.0f;
         ASSERT_EQ(d->SetTransform(D3DTS_WORLD, &world), S_OK);
       },
       1.0f},
      {"clockwise culled",
       [](IDirect3DDevice8* d) { ASSERT_EQ(d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW), S_OK); },
       1.0f},
      {"depth test against a nearer clear", [](IDirect3DDevice8*) {}, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(device);
    DrawFrame(0x000000FF, c.clearDepth);
    ExpectEveryPixel(0x000000FF);
  }
}

TEST_F(DrawPixelsTest, DepthTestOffDrawsOverANearerClear) {
  ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), S_OK);
  DrawFrame(0x000000FF, 0.25f);
  ExpectEveryPixel(0x00FF0000);
}

}  // namespace
}  // namespace runtime_test
