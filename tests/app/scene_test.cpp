#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/SceneGeometry.h"
#include "data/MeshData.h"
#include "tests/app/app_fixture.h"

namespace {

class Scene : public AppFixture {
 protected:
  Scene() {
    InstallRuntime();
    CreateWindow();
  }
  SceneVertex Vertex(std::size_t i) const {
    SceneVertex v;
    std::memcpy(&v, runtime.vertexData.data() + i * sizeof(SceneVertex), sizeof v);
    return v;
  }
  static void ExpectVertex(const SceneVertex& v, std::vector<float> expected, float tolerance,
                           const std::string& what) {
    const float actual[6] = {v.x, v.y, v.z, v.nx, v.ny, v.nz};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " #" << i;
  }
};

TEST_F(Scene, BufferIsCreatedBoundAndFilledWhole) {
  EXPECT_EQ(runtime.Calls("CreateVertexBuffer"),
            std::vector<std::string>{"CreateVertexBuffer(89568,0,18,0)"});
  EXPECT_EQ(runtime.Calls("SetStreamSource"), std::vector<std::string>{"SetStreamSource(0,1,24)"});
  EXPECT_EQ(runtime.Calls("SetVertexShader"), std::vector<std::string>{"SetVertexShader(18)"});
  EXPECT_EQ(runtime.Calls("Lock"), std::vector<std::string>{"Lock(0,89568,0)"});
  ASSERT_EQ(runtime.vertexData.size(), 89568u);
  // The scripted buffer starts filled with 0xCD; a float pattern of all 0xCD bytes never occurs
  // in the scene, so any left-over means a vertex was not written.
  for (std::size_t i = 0; i < runtime.vertexData.size(); i += 4) {
    std::uint32_t word;
    std::memcpy(&word, runtime.vertexData.data() + i, 4);
    ASSERT_NE(word, 0xCDCDCDCDu) << "byte " << i << " not written";
  }
}

TEST_F(Scene, RoomIsTheOpenBoxSeenFromInside) {
  const float room[30][6] = {
      {-1, -1, 1, 0, 1, 0},  {1, -1, 1, 0, 1, 0},   {1, -1, -1, 0, 1, 0},  {-1, -1, 1, 0, 1, 0},
      {1, -1, -1, 0, 1, 0},  {-1, -1, -1, 0, 1, 0}, {-1, 1, -1, 0, -1, 0}, {1, 1, -1, 0, -1, 0},
      {1, 1, 1, 0, -1, 0},   {-1, 1, -1, 0, -1, 0}, {1, 1, 1, 0, -1, 0},   {-1, 1, 1, 0, -1, 0},
      {-1, -1, -1, 1, 0, 0}, {-1, 1, 1, 1, 0, 0},   {-1, -1, 1, 1, 0, 0},  {-1, -1, -1, 1, 0, 0},
      {-1, 1, -1, 1, 0, 0},  {-1, 1, 1, 1, 0, 0},   {1, 1, -1, -1, 0, 0},  {1, -1, 1, -1, 0, 0},
      {1, 1, 1, -1, 0, 0},   {1, 1, -1, -1, 0, 0},  {1, -1, -1, -1, 0, 0}, {1, -1, 1, -1, 0, 0},
      {-1, -1, -1, 0, 0, 1}, {1, -1, -1, 0, 0, 1},  {1, 1, -1, 0, 0, 1},   {-1, -1, -1, 0, 0, 1},
      {1, 1, -1, 0, 0, 1},   {-1, 1, -1, 0, 0, 1},
  };
  for (int i = 0; i < 30; ++i)
    ExpectVertex(Vertex(i), std::vector<float>(room[i], room[i] + 6), 0.0f,
                 "room " + std::to_string(i));
}

TEST_F(Scene, ConeFansCloseOnTheirFirstRimPoint) {
  ExpectVertex(Vertex(30), {0, 0, 1, 0, 0, 1}, 0.0f, "apex");
  ExpectVertex(Vertex(31), {1, 0, 0, 1, 0, 1}, 0.0f, "first side rim point");
  ExpectVertex(Vertex(80), {1, 0, 0, 1, 0, 1}, 1e-6f, "last side rim point");
  ExpectVertex(Vertex(81), {0, 0, 0, 0, 0, -1}, 0.0f, "base centre");
  ExpectVertex(Vertex(82), {0, 1, 0, 0, 0, -1}, 0.0f, "first base rim point");
  ExpectVertex(Vertex(131), {0, 1, 0, 0, 0, -1}, 1e-6f, "last base rim point");
  // A rim point in between: theta = 10 * 2pi / 49.
  const double theta = static_cast<float>(10 * 2 * M_PI / 49);
  ExpectVertex(Vertex(41),
               {static_cast<float>(std::cos(theta)), static_cast<float>(std::sin(theta)), 0,
                static_cast<float>(std::cos(theta)), static_cast<float>(std::sin(theta)), 1},
               1e-7f, "side rim point 10");
  ExpectVertex(
      Vertex(92),
      {static_cast<float>(std::sin(theta)), static_cast<float>(std::cos(theta)), 0, 0, 0, -1},
      1e-7f, "base rim point 10");
}

TEST_F(Scene, SphereIsTheMeshHalvedCornerByCorner) {
  ExpectVertex(Vertex(132),
               {-0.288073f / 2, 0.288073f / 2, -0.288073f / 2, -0.57735f, 0.57735f, -0.57735f},
               0.0f, "first sphere vertex");
  for (int f : {0, 1, 599, 1199}) {
    for (int j = 0; j < 3; ++j) {
      const MeshPoint& p = MeshPositions[MeshFaces[f].Position[j]];
      const MeshPoint& n = MeshNormals[MeshFaces[f].Normal[j]];
      ExpectVertex(Vertex(132 + 3 * f + j), {p.x / 2, p.y / 2, p.z / 2, n.x, n.y, n.z}, 0.0f,
                   "face " + std::to_string(f));
    }
  }
}

TEST_F(Scene, SetupFillsMaterialsCameraLightsAndPlacements) {
  const D3DMATERIAL8* m = frmD3D->Materials;
  const float diffuse[3][4] = {{0, 0.5f, 1, 0}, {1, 1, 1, 0}, {1, 0.5f, 0, 0}};
  for (int i = 0; i < 3; ++i) {
    const float got[4] = {m[i].Diffuse.r, m[i].Diffuse.g, m[i].Diffuse.b, m[i].Diffuse.a};
    const float ambient[4] = {m[i].Ambient.r, m[i].Ambient.g, m[i].Ambient.b, m[i].Ambient.a};
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(got[c], diffuse[i][c]);
      EXPECT_EQ(ambient[c], diffuse[i][c]);
    }
    EXPECT_EQ(m[i].Power, 0.0f);
    EXPECT_EQ(m[i].Specular.r + m[i].Specular.g + m[i].Specular.b + m[i].Emissive.r, 0.0f);
  }

  EXPECT_EQ(runtime.Calls("SetTransform"),
            (std::vector<std::string>{"SetTransform(2)", "SetTransform(3)"}));
  const D3DMATRIX& view = runtime.transforms[0];
  const float viewRows[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 2.577f, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(view.m[i / 4][i % 4], viewRows[i], 1e-6f) << i;
  const D3DMATRIX& projection = runtime.transforms[1];
  const float cot = static_cast<float>(1 / std::tan(0.5));
  EXPECT_NEAR(projection._11, cot, 1e-6f);
  EXPECT_NEAR(projection._22, cot, 1e-6f);
  EXPECT_NEAR(projection._33, 10.0f / 9, 1e-6f);
  EXPECT_EQ(projection._34, 1.0f);
  EXPECT_NEAR(projection._43, -10.0f / 9, 1e-6f);

  EXPECT_EQ(runtime.Calls("SetLight"),
            (std::vector<std::string>{"SetLight(0)", "SetLight(1)", "SetLight(2)", "SetLight(3)"}));
  struct Point {
    float x, y, z, range;
  };
  const Point points[3] = {
      {0.5f, 0.75f, 1.5f, 2.56f}, {0.5f, 0.3f, 0.3f, 2.5f}, {0.5f, -0.3f, 0.3f, 2.5f}};
  for (DWORD i = 0; i < 3; ++i) {
    const D3DLIGHT8& l = runtime.lights[i];
    EXPECT_EQ(l.Type, D3DLIGHT_POINT);
    for (const D3DCOLORVALUE& c : {l.Diffuse, l.Specular, l.Ambient}) {
      EXPECT_EQ(c.r, 0.4f);
      EXPECT_EQ(c.g, 0.4f);
      EXPECT_EQ(c.b, 0.4f);
      EXPECT_EQ(c.a, 0.0f);
    }
    EXPECT_EQ(l.Position.x, points[i].x);
    EXPECT_EQ(l.Position.y, points[i].y);
    EXPECT_EQ(l.Position.z, points[i].z);
    EXPECT_EQ(l.Range, points[i].range);
    EXPECT_EQ(l.Attenuation0, 1.0f);
    EXPECT_EQ(l.Attenuation1, 1.0f);
    EXPECT_EQ(l.Attenuation2, 0.0f);
    EXPECT_EQ(l.Direction.x + l.Direction.y + l.Direction.z, 0.0f);
    EXPECT_EQ(l.Falloff + l.Theta + l.Phi, 0.0f);
  }
  const D3DLIGHT8& white = runtime.lights[3];
  EXPECT_EQ(white.Type, D3DLIGHT_DIRECTIONAL);
  const float s6 = static_cast<float>(std::sqrt(6.0));
  EXPECT_NEAR(white.Direction.x, -1 / s6, 1e-6f);
  EXPECT_NEAR(white.Direction.y, -1 / s6, 1e-6f);
  EXPECT_NEAR(white.Direction.z, -2 / s6, 1e-6f);
  EXPECT_EQ(white.Diffuse.r + white.Diffuse.g + white.Diffuse.b, 3.0f);
  EXPECT_EQ(white.Range, 0.0f);

  const float coneRows[16] = {0.2f, 0, 0, 0, 0, 0, -0.25f, 0, 0, 1, 0, 0, 0, -1, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(ConeWorld.m[i / 4][i % 4], coneRows[i], 1e-7f) << i;
  const float sphereRows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -0.5f, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(SphereWorld.m[i / 4][i % 4], sphereRows[i]) << i;
}

// The road of one frame, call by call.
TEST_F(Scene, OneFrameDrawsRoomConeAndSphereInOrder) {
  runtime.ClearLog();
  runtime.transforms.clear();
  runtime.materials.clear();
  OrbitAngle = 0.0f;
  ASSERT_EQ(frmD3D->Render(), S_OK);
  const std::vector<std::string> expected = {
      "Clear(0,3,16777215,1,0)",
      "BeginScene",
      "SetRenderState(22,3)",
      "SetRenderState(7,1)",
      "SetRenderState(139,2105376)",
      "SetRenderState(137,1)",
      "SetRenderState(143,1)",
      "SetTransform(256)",
      "SetMaterial",
      "LightEnable(0,1)",
      "LightEnable(1,1)",
      "LightEnable(2,1)",
      "LightEnable(3,0)",
      "DrawPrimitive(4,0,10)",
      "LightEnable(0,0)",
      "LightEnable(1,0)",
      "LightEnable(2,0)",
      "LightEnable(3,1)",
      "SetMaterial",
      "SetTransform(256)",
      "DrawPrimitive(6,30,49)",
      "DrawPrimitive(6,81,49)",
      "SetTransform(256)",
      "SetMaterial",
      "DrawPrimitive(4,132,1200)",
      "EndScene",
      "Present(0,0,0,0)",
  };
  EXPECT_EQ(runtime.log, expected);
  ASSERT_EQ(runtime.materials.size(), 3u);
  EXPECT_EQ(runtime.materials[0].Diffuse.g, 1.0f);  // room: white
  EXPECT_EQ(runtime.materials[1].Diffuse.b, 1.0f);  // cone: blue
  EXPECT_EQ(runtime.materials[2].Diffuse.r, 1.0f);  // sphere: orange
  EXPECT_EQ(runtime.materials[2].Diffuse.g, 0.5f);
  ASSERT_EQ(runtime.transforms.size(), 3u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(runtime.transforms[0].m[i / 4][i % 4], i % 5 ? 0 : 1);
  EXPECT_EQ(std::memcmp(&runtime.transforms[1], &ConeWorld, sizeof ConeWorld), 0);
}

TEST_F(Scene, SphereCircleTheConeAxisWithTheAngle) {
  struct Case {
    float angle, x, z;
  };
  const Case cases[] = {{0.0f, 0.5f, 0.0f},
                        {static_cast<float>(M_PI / 2), 0.0f, 0.5f},
                        {static_cast<float>(M_PI), -0.5f, 0.0f}};
  for (const Case& c : cases) {
    OrbitAngle = c.angle;
    runtime.transforms.clear();
    frmD3D->Render();
    const D3DMATRIX& world = runtime.transforms.back();
    EXPECT_NEAR(world._41, c.x, 1e-7f) << c.angle;
    EXPECT_EQ(world._42, -0.5f);
    EXPECT_NEAR(world._43, c.z, 1e-7f) << c.angle;
  }
}

}  // namespace
