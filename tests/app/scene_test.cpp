/*
 * Checks the scene that window creation uploads and the calls that drawing a frame makes, both
 * against a scripted runtime that records them. The fixture installs that runtime and creates the
 * window, so each test starts with a filled vertex buffer and a log of the setup calls. Geometry
 * tests read vertices back from the buffer: the room takes vertices 0 to 29, the cone's side fan
 * 30 to 80, its base fan 81 to 131 and the sphere 132 to 3731. A parameterised suite then checks
 * materials, matrices and lights, and the last tests render frames after clearing the recordings
 * they go on to read.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "app/SceneGeometry.h"
#include "data/MeshData.h"
#include "tests/app/app_fixture.h"

namespace {

class Scene : public AppFixture {
 protected:
  // Tests read the setup calls and the buffer without triggering anything themselves, so both
  // steps must be complete before a test body starts.
  Scene() {
    InstallRuntime();
    CreateWindow();
  }
  // Copies vertex i out of the raw bytes with memcpy, which needs no alignment. Nothing checks the
  // index: it must stay below 3732, the number of 24-byte records in the buffer.
  SceneVertex Vertex(std::size_t i) const {
    SceneVertex v;
    std::memcpy(&v, runtime.vertexData.data() + i * sizeof(SceneVertex), sizeof v);
    return v;
  }
  // Compares position and normal in storage order, so `expected` must hold at least six values. A
  // tolerance of 0 demands equality.
  static void ExpectVertex(const SceneVertex& v, std::vector<float> expected, float tolerance,
                           const std::string& what) {
    const float actual[6] = {v.x, v.y, v.z, v.nx, v.ny, v.nz};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " #" << i;
  }
};

TEST_F(Scene, BufferIsCreatedBoundAndFilledWhole) {
  // The size is 3732 vertices of 24 bytes: 30 for the room, 51 for each of the two cone fans and
  // 3600 for the sphere. Comparing with a one-element list also fails on a second call of the same
  // kind.
  EXPECT_EQ(runtime.Calls("CreateVertexBuffer"),
            std::vector<std::string>{"CreateVertexBuffer(89568,0,18,0)"});
  EXPECT_EQ(runtime.Calls("SetStreamSource"), std::vector<std::string>{"SetStreamSource(0,1,24)"});
  // The same 18 as in the creation call: the buffer's vertex format and the one selected for
  // drawing must agree.
  EXPECT_EQ(runtime.Calls("SetVertexShader"), std::vector<std::string>{"SetVertexShader(18)"});
  // One lock spans the buffer from offset 0 to its last byte.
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

// The room by its properties, not by a copy of its table: ten triangles, two on each of the
// floor, the ceiling, the walls at x = -1 and x = 1 and the back wall, in that order, none on the
// open side z = 1; corners on the cube's corners, each pair covering its whole face; normals
// into the box; every triangle clockwise seen from inside, so culling keeps it.
struct Face {
  // Used only in failure traces.
  const char* name;
  int axis;    // 0: x, 1: y, 2: z
  float side;  // the face lies at coordinate `side` on `axis`; its normal points to -side
};

// The order matters: triangle t belongs to entry t / 2, and vertices 6f to 6f + 5 belong to entry
// f.
const Face kRoomFaces[5] = {
    {"floor", 1, -1},     {"ceiling", 1, 1},    {"wall x = -1", 0, -1},
    {"wall x = 1", 0, 1}, {"back wall", 2, -1},
};

// Doubles hold the stored floats exactly, and with coordinates of -1 and 1 the differences and
// products below are exact too, which permits equality checks.
struct Vec {
  double x, y, z;
  // Lets a face's axis number select the component. An index other than 0 or 1 yields z.
  double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
};

Vec Position(const SceneVertex& v) {
  return {v.x, v.y, v.z};
}
Vec Minus(const Vec& a, const Vec& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec Cross(const Vec& a, const Vec& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

TEST_F(Scene, RoomIsTheOpenBoxSeenFromInside) {
  for (int t = 0; t < 10; ++t) {
    // Integer division pairs the triangles: 6 and 7 both give 3, the wall at x = 1.
    const Face& face = kRoomFaces[t / 2];
    SCOPED_TRACE(std::string(face.name) + ", triangle " + std::to_string(t));
    const SceneVertex corners[3] = {Vertex(3 * t), Vertex(3 * t + 1), Vertex(3 * t + 2)};
    for (const SceneVertex& v : corners) {
      const Vec p = Position(v);
      for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(std::fabs(p[axis]), 1.0) << "a cube corner";
      EXPECT_EQ(p[face.axis], face.side) << "on its face";
      const Vec n{v.nx, v.ny, v.nz};
      for (int axis = 0; axis < 3; ++axis) {
        // The floor has axis 1 and side -1, so its normal must be (0, 1, 0).
        EXPECT_EQ(n[axis], axis == face.axis ? -face.side : 0.0) << "normal into the box";
      }
    }
    // Seen from inside, that is from the side the normal points to, the corners run clockwise
    // exactly when (c1 - c0) x (c2 - c0) points toward the viewer, as the mesh's outside faces
    // do for a viewer outside.
    const Vec c0 = Position(corners[0]);
    // The cross product is perpendicular to the triangle and as long as twice its area.
    const Vec area = Cross(Minus(Position(corners[1]), c0), Minus(Position(corners[2]), c0));
    // A face measures 2 by 2, so half of it has area 2 and the cross product length 4. Multiplying
    // by -side makes the value positive when it points into the room; reversed winding would give
    // -4.
    EXPECT_EQ(area[face.axis] * -face.side, 4.0) << "clockwise from inside, half the face";
  }
  // Each face's two triangles reach all four of its corners, so together they cover it.
  for (int f = 0; f < 5; ++f) {
    SCOPED_TRACE(kRoomFaces[f].name);
    // One bit for each corner of the face.
    int cornerMask = 0;
    for (int k = 0; k < 6; ++k) {
      const Vec p = Position(Vertex(6 * f + k));
      // The two axes that span the face: for the floor, axis 1, they are 2 and 0.
      const int a = (kRoomFaces[f].axis + 1) % 3, b = (kRoomFaces[f].axis + 2) % 3;
      // The signs along a and b form a number from 0 to 3. A corner with both positive sets bit 3;
      // the two corners shared by the triangles set their bits twice without effect.
      cornerMask |= 1 << ((p[a] > 0 ? 1 : 0) + (p[b] > 0 ? 2 : 0));
    }
    // All four bits are set only if no corner was missed.
    EXPECT_EQ(cornerMask, 0xF);
  }
}

TEST_F(Scene, ConeFansCloseOnTheirFirstRimPoint) {
  ExpectVertex(Vertex(30), {0, 0, 1, 0, 0, 1}, 0.0f, "apex");
  // Side normals are stored with length sqrt(2), not scaled to 1: the rim's outward direction plus
  // the +z of the axis.
  ExpectVertex(Vertex(31), {1, 0, 0, 1, 0, 1}, 0.0f, "first side rim point");
  // Fifty rim points are needed for 49 triangles, the last repeating the first after a full turn.
  // Its angle is a rounded 2 pi, so sine and cosine may miss 0 and 1 slightly, hence the
  // tolerance.
  ExpectVertex(Vertex(80), {1, 0, 0, 1, 0, 1}, 1e-6f, "last side rim point");
  ExpectVertex(Vertex(81), {0, 0, 0, 0, 0, -1}, 0.0f, "base centre");
  // The base starts at (0, 1) because it swaps sine and cosine. Its rim therefore runs the
  // opposite way round from the side's, as a fan facing -z needs.
  ExpectVertex(Vertex(82), {0, 1, 0, 0, 0, -1}, 0.0f, "first base rim point");
  ExpectVertex(Vertex(131), {0, 1, 0, 0, 0, -1}, 1e-6f, "last base rim point");
  // A rim point in between: theta = 10 * 2pi / 49.
  const double theta = static_cast<float>(10 * 2 * M_PI / 49);
  // The side rim starts at vertex 31, so point 10 is vertex 41. The angle is rounded to float
  // before the sine and cosine are taken, and 1e-7 leaves room for one float step just below 1.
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
  // The first two faces, one from the middle and the last. Face 1199 ends at vertex 132 + 3 * 1199
  // + 2 = 3731, the buffer's last.
  for (int f : {0, 1, 599, 1199}) {
    for (int j = 0; j < 3; ++j) {
      const MeshPoint& p = MeshPositions[MeshFaces[f].Position[j]];
      const MeshPoint& n = MeshNormals[MeshFaces[f].Normal[j]];
      // Only positions are halved. Normals keep their length, since a uniform change of size does
      // not alter their direction.
      ExpectVertex(Vertex(132 + 3 * f + j), {p.x / 2, p.y / 2, p.z / 2, n.x, n.y, n.z}, 0.0f,
                   "face " + std::to_string(f));
    }
  }
}

// What SetupScene leaves behind, one requirement a row.
struct SetupRow {
  const char* name;
  // A plain function pointer, so the rows' lambdas cannot capture and must take what they need
  // from the arguments. Returning void allows ASSERT macros inside them.
  void (*check)(const scripted::Runtime& runtime, const TfrmD3D& window);
};

// googletest finds this by argument lookup and prints the row's name in place of its raw bytes.
void PrintTo(const SetupRow& row, std::ostream* out) {
  *out << row.name;
}

// Inherits the fixture, so the window is created afresh for each row and no row sees another's
// changes.
class Setup : public Scene, public ::testing::WithParamInterface<SetupRow> {};

TEST_P(Setup, Leaves) {
  GetParam().check(runtime, *frmD3D);
}

// FillMaterial's shape: ambient equal to diffuse, no specular, emissive or power.
void ExpectMaterial(const D3DMATERIAL8& m, float r, float g, float b) {
  for (const D3DCOLORVALUE& c : {m.Diffuse, m.Ambient}) {
    EXPECT_EQ(c.r, r);
    EXPECT_EQ(c.g, g);
    EXPECT_EQ(c.b, b);
    EXPECT_EQ(c.a, 0.0f);
  }
  for (const D3DCOLORVALUE& c : {m.Specular, m.Emissive}) {
    EXPECT_EQ(c.r, 0.0f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_EQ(c.b, 0.0f);
    EXPECT_EQ(c.a, 0.0f);
  }
  EXPECT_EQ(m.Power, 0.0f);
}

void ExpectGreyPointLight(const scripted::Runtime& runtime, DWORD index, float x, float y, float z,
                          float range) {
  // Stops here when the light was never set, because at() would throw on a missing index.
  ASSERT_EQ(runtime.lights.count(index), 1u);
  const D3DLIGHT8& l = runtime.lights.at(index);
  EXPECT_EQ(l.Type, D3DLIGHT_POINT);
  for (const D3DCOLORVALUE& c : {l.Diffuse, l.Specular, l.Ambient}) {
    EXPECT_EQ(c.r, 0.4f);
    EXPECT_EQ(c.g, 0.4f);
    EXPECT_EQ(c.b, 0.4f);
    EXPECT_EQ(c.a, 0.0f);
  }
  EXPECT_EQ(l.Position.x, x);
  EXPECT_EQ(l.Position.y, y);
  EXPECT_EQ(l.Position.z, z);
  EXPECT_EQ(l.Range, range);
  EXPECT_EQ(l.Attenuation0, 1.0f);
  EXPECT_EQ(l.Attenuation1, 1.0f);
  EXPECT_EQ(l.Attenuation2, 0.0f);
  EXPECT_EQ(l.Direction.x, 0.0f);
  EXPECT_EQ(l.Direction.y, 0.0f);
  EXPECT_EQ(l.Direction.z, 0.0f);
  EXPECT_EQ(l.Falloff, 0.0f);
  EXPECT_EQ(l.Theta, 0.0f);
  EXPECT_EQ(l.Phi, 0.0f);
}

void ExpectRows(const D3DMATRIX& m, const float (&rows)[16], float tolerance) {
  // Row by row: element 14 is m[3][2], the z translation.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i / 4][i % 4], rows[i], tolerance) << i;
}

const SetupRow kSetupRows[] = {
    {"ConeMaterialIsBlue", [](const scripted::Runtime&,
                              const TfrmD3D& w) { ExpectMaterial(w.Materials[0], 0, 0.5f, 1); }},
    {"RoomMaterialIsWhite",
     [](const scripted::Runtime&, const TfrmD3D& w) { ExpectMaterial(w.Materials[1], 1, 1, 1); }},
    {"SphereMaterialIsOrange",
     [](const scripted::Runtime&, const TfrmD3D& w) {
       ExpectMaterial(w.Materials[2], 1, 0.5f, 0);
     }},
    // View, projection, then the lights 0 to 3: the whole log after the vertex buffer is filled,
    // every kind of call in one sequence.
    {"SetsViewProjectionThenLightsInOrder",
     [](const scripted::Runtime& r, const TfrmD3D&) {
       const auto unlock = std::find(r.log.begin(), r.log.end(), "Unlock");
       // Must be fatal: stepping past end() in the next statement would be undefined.
       ASSERT_NE(unlock, r.log.end());
       EXPECT_EQ(std::vector<std::string>(unlock + 1, r.log.end()),
                 (std::vector<std::string>{"SetTransform(2)", "SetTransform(3)", "SetLight(0)",
                                           "SetLight(1)", "SetLight(2)", "SetLight(3)"}));
     }},
    {"ViewLooksDownMinusZFromTheEye",
     [](const scripted::Runtime& r, const TfrmD3D&) {
       ASSERT_GE(r.transforms.size(), 1u);
       // With row vectors, the eye at (0, 0, 2.577) maps to the origin, and the world's origin to
       // depth 2.577. Negating both x and z is a half turn about y, so the view faces -z without
       // mirroring.
       ExpectRows(r.transforms[0], {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 2.577f, 1}, 1e-6f);
     }},
    {"ProjectionHasFieldOfViewOneAndDepthOneToTen",
     [](const scripted::Runtime& r, const TfrmD3D&) {
       ASSERT_GE(r.transforms.size(), 2u);
       const float cot = static_cast<float>(1 / std::tan(0.5));
       // far / (far - near) for near 1 and far 10. Depth 1 gives (q - q) / 1 = 0 and depth 10
       // gives (10q - q) / 10 = 1.
       const float q = 10.0f / 9;
       ExpectRows(r.transforms[1], {cot, 0, 0, 0, 0, cot, 0, 0, 0, 0, q, 1, 0, 0, -q, 0}, 1e-6f);
     }},
    {"Light0IsGreyPointNearTheOpening",
     [](const scripted::Runtime& r, const TfrmD3D&) {
       ExpectGreyPointLight(r, 0, 0.5f, 0.75f, 1.5f, 2.56f);
     }},
    {"Light1IsGreyPointAbove",
     [](const scripted::Runtime& r, const TfrmD3D&) {
       ExpectGreyPointLight(r, 1, 0.5f, 0.3f, 0.3f, 2.5f);
     }},
    {"Light2IsGreyPointBelow",
     [](const scripted::Runtime& r, const TfrmD3D&) {
       ExpectGreyPointLight(r, 2, 0.5f, -0.3f, 0.3f, 2.5f);
     }},
    {"Light3IsWhiteDirectional",
     [](const scripted::Runtime& r, const TfrmD3D&) {
       ASSERT_EQ(r.lights.count(3), 1u);
       const D3DLIGHT8& l = r.lights.at(3);
       EXPECT_EQ(l.Type, D3DLIGHT_DIRECTIONAL);
       // The length of (-1, -1, -2), so the expected direction is that vector scaled to unit
       // length.
       const float s6 = static_cast<float>(std::sqrt(6.0));
       EXPECT_NEAR(l.Direction.x, -1 / s6, 1e-6f);
       EXPECT_NEAR(l.Direction.y, -1 / s6, 1e-6f);
       EXPECT_NEAR(l.Direction.z, -2 / s6, 1e-6f);
       EXPECT_EQ(l.Diffuse.r, 1.0f);
       EXPECT_EQ(l.Diffuse.g, 1.0f);
       EXPECT_EQ(l.Diffuse.b, 1.0f);
       EXPECT_EQ(l.Diffuse.a, 0.0f);
       EXPECT_EQ(l.Specular.r + l.Specular.g + l.Specular.b + l.Specular.a, 0.0f);
       EXPECT_EQ(l.Ambient.r + l.Ambient.g + l.Ambient.b + l.Ambient.a, 0.0f);
       EXPECT_EQ(l.Range, 0.0f);
       EXPECT_EQ(l.Attenuation0 + l.Attenuation1 + l.Attenuation2, 0.0f);
     }},
    {"ConeStandsOnTheFloorNarrowed",
     [](const scripted::Runtime&, const TfrmD3D&) {
       // The cone is modelled along z; this matrix turns z into y, scales x and y, and lowers the
       // result by 1. The apex (0, 0, 1) lands on the origin, the base centre on (0, -1, 0) on the
       // floor, and the rim point (0, 1, 0) on (0, -1, -0.25).
       ExpectRows(ConeWorld, {0.2f, 0, 0, 0, 0, 0, -0.25f, 0, 0, 1, 0, 0, 0, -1, 0, 1}, 1e-7f);
     }},
    {"SphereIsLoweredHalfway",
     [](const scripted::Runtime&, const TfrmD3D&) {
       ExpectRows(SphereWorld, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -0.5f, 0, 1}, 0.0f);
     }},
};

// googletest builds the test's name from this, so row names must be unique and made of letters and
// digits.
std::string SetupRowName(const ::testing::TestParamInfo<SetupRow>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Scene, Setup, ::testing::ValuesIn(kSetupRows), SetupRowName);

// The road of one frame, call by call.
TEST_F(Scene, OneFrameDrawsRoomConeAndSphereInOrder) {
  // Drops what setup recorded, so that the indices below count from the start of this frame.
  runtime.ClearLog();
  runtime.transforms.clear();
  runtime.materials.clear();
  OrbitAngle = 0.0f;
  ASSERT_EQ(frmD3D->Render(), S_OK);
  // The room is a list of 10 triangles lit by lights 0 to 2. The cone's two fans of 49 and the
  // sphere's 1200 triangles follow under light 3 alone, so the switching must come between the
  // room and the cone.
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
  // In a 4 by 4 matrix stored row by row the diagonal sits at 0, 5, 10 and 15, the multiples of 5,
  // so this expects the identity for the room.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(runtime.transforms[0].m[i / 4][i % 4], i % 5 ? 0 : 1);
  // A bytewise comparison: the cone's matrix must reach the device unchanged.
  EXPECT_EQ(std::memcmp(&runtime.transforms[1], &ConeWorld, sizeof ConeWorld), 0);
}

TEST_F(Scene, SphereCircleTheConeAxisWithTheAngle) {
  struct Case {
    float angle, x, z;
  };
  // The centre moves on a circle of radius 0.5: x = 0.5 cos(angle), z = 0.5 sin(angle).
  const Case cases[] = {{0.0f, 0.5f, 0.0f},
                        {static_cast<float>(M_PI / 2), 0.0f, 0.5f},
                        {static_cast<float>(M_PI), -0.5f, 0.0f}};
  for (const Case& c : cases) {
    OrbitAngle = c.angle;
    runtime.transforms.clear();
    frmD3D->Render();
    // The sphere is drawn last, so the frame's final transform is its own. Clearing the list
    // before rendering keeps an earlier frame's matrix from standing in.
    const D3DMATRIX& world = runtime.transforms.back();
    EXPECT_NEAR(world._41, c.x, 1e-7f) << c.angle;
    // The height stays fixed whatever the angle.
    EXPECT_EQ(world._42, -0.5f);
    EXPECT_NEAR(world._43, c.z, 1e-7f) << c.angle;
  }
}

}  // namespace
