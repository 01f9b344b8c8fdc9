// Per-vertex lighting against the lighting equation worked by hand. A screen-filling quad
// faces the camera (normal towards -z); a colour is read where interpolation is exact: at the
// top-left pixel, which is the quad's top-left vertex, or anywhere when all vertices agree.
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "tests/pipeline/pipeline_fixture.h"

namespace swd3d::pipeline_test {
namespace {

// No lit colour below comes out as this, so every drawn pixel differs from it.
constexpr std::uint32_t kClearColor = 0x00123456u;

class LightingTest : public PipelineTest {
 protected:
  LightingTest() {
    material_ = {};
    material_.Diffuse = Rgba(1.0f, 1.0f, 1.0f);
  }

  // Corners at (+-1, +-1, 0) times `scale`; pixel (0, 0) is vertex (-1, 1, 0) exactly.
  std::uint32_t DrawQuad(float nx, float ny, float nz, int x = 0, int y = 0, float scale = 1.0f) {
    const float s = scale;
    const std::vector<XyzNormalVertex> quad = {{-s, 1, 0, nx, ny, nz},  {s, 1, 0, nx, ny, nz},
                                               {-s, -1, 0, nx, ny, nz}, {s, 1, 0, nx, ny, nz},
                                               {s, -1, 0, nx, ny, nz},  {-s, -1, 0, nx, ny, nz}};
    TestTarget target(8, 8, kClearColor);
    Draw(quad, D3DPT_TRIANGLELIST, 2, target.WithDepth());
    EXPECT_EQ(target.CoveredCount(), 64);
    return target.ColorAt(x, y);
  }

  std::uint32_t DrawFacingQuad() { return DrawQuad(0.0f, 0.0f, -1.0f); }

  static D3DLIGHT8 PointLight(float x, float y, float z, D3DCOLORVALUE diffuse) {
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = diffuse;
    light.Position = {x, y, z};
    light.Range = 100.0f;
    light.Attenuation0 = 1.0f;
    light.Attenuation1 = 1.0f;
    return light;
  }

  static D3DLIGHT8 DirectionalLight(float dx, float dy, float dz, D3DCOLORVALUE diffuse) {
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = diffuse;
    light.Direction = {dx, dy, dz};
    return light;
  }
};

TEST_F(LightingTest, GlobalAmbientScaledByMaterialAmbient) {
  // Ga = (64, 64, 128) / 255, Ma = (0.5, 1, 0.25): bytes (32, 64, 32).
  SetState(D3DRS_AMBIENT, 0x00404080);
  material_.Ambient = Rgba(0.5f, 1.0f, 0.25f);
  EXPECT_EQ(DrawFacingQuad(), 0x204020u);
}

TEST_F(LightingTest, EmissiveAddsAndTheSumSaturates) {
  // Red: 32 + 0.25 * 255 = 95.75; green: 64 + 255 clamps to 255; blue 32.
  SetState(D3DRS_AMBIENT, 0x00404080);
  material_.Ambient = Rgba(0.5f, 1.0f, 0.25f);
  material_.Emissive = Rgba(0.25f, 1.0f, 0.0f);
  EXPECT_EQ(DrawFacingQuad(), 0x60FF20u);
}

TEST_F(LightingTest, LightsThatAreNotEnabledDoNothing) {
  AddLight(DirectionalLight(0, 0, 1, Rgba(1, 1, 1)), false);
  EXPECT_EQ(DrawFacingQuad(), 0x000000u);
}

TEST_F(LightingTest, PointLightInsideRangeAddsAmbientAndDiffuse) {
  // The light is 1 in front of vertex (-1, 1, 0): N.L = 1, Atten = 1 / (1 + 1) = 0.5.
  // Ma * Atten * La = (1, .5, .5) * .5 * (.4, .6, .4) = (.2, .15, .1)
  // Md * Ld * Atten = .5 * (.8, .4, .1)               = (.4, .2, .05)
  // sum (.6, .35, .15) * 255 = (153, 89.25, 38.25).
  material_.Ambient = Rgba(1.0f, 0.5f, 0.5f);
  D3DLIGHT8 light = PointLight(-1, 1, -1, Rgba(0.8f, 0.4f, 0.1f));
  light.Ambient = Rgba(0.4f, 0.6f, 0.4f);
  light.Range = 1.5f;
  AddLight(light);
  EXPECT_EQ(DrawFacingQuad(), 0x995926u);
}

TEST_F(LightingTest, PointLightBeyondRangeAddsNotEvenItsAmbient) {
  // Distance 1 > Range 0.9: only Ma * Ga = (1, .5, .5) * 16 / 255 remains.
  SetState(D3DRS_AMBIENT, 0x00101010);
  material_.Ambient = Rgba(1.0f, 0.5f, 0.5f);
  D3DLIGHT8 light = PointLight(-1, 1, -1, Rgba(0.8f, 0.4f, 0.1f));
  light.Ambient = Rgba(0.4f, 0.6f, 0.4f);
  light.Range = 0.9f;
  AddLight(light);
  EXPECT_EQ(DrawFacingQuad(), 0x100808u);
}

struct AttenuationCase {
  float a0, a1, a2;
  std::uint32_t expected;
};

void PrintTo(const AttenuationCase& c, std::ostream* os) {
  *os << c.a0 << "," << c.a1 << "," << c.a2;
}

class AttenuationTest : public LightingTest,
                        public ::testing::WithParamInterface<AttenuationCase> {};

// Light 2 in front of the vertex, Ld = (.75, .45, .15): channel = Ld * 255 / (a0 + a1 2 + a2 4).
TEST_P(AttenuationTest, FollowsOneOverQuadraticInDistance) {
  D3DLIGHT8 light = PointLight(-1, 1, -2, Rgba(0.75f, 0.45f, 0.15f));
  light.Attenuation0 = GetParam().a0;
  light.Attenuation1 = GetParam().a1;
  light.Attenuation2 = GetParam().a2;
  AddLight(light);
  EXPECT_EQ(DrawFacingQuad(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Factors, AttenuationTest,
    ::testing::Values(AttenuationCase{1, 1, 0, 0x40260Du},    // / 3: 63.75, 38.25, 12.75
                      AttenuationCase{0, 0, 1, 0x301D0Au},    // / 4: 47.8, 28.7, 9.6
                      AttenuationCase{1, 0, 0, 0xBF7326u}));  // / 1: 191.25, 114.75, 38.25

TEST_F(LightingTest, PointLightDirectionVariesAcrossTheQuad) {
  // The light stands 1 in front of vertex (1, 1, 0), which is off the target; at vertex
  // (-1, 1, 0) it is sqrt(5) away, N.L = 1 / sqrt(5) and Atten = 1 / (1 + sqrt(5)):
  // 255 / (sqrt(5) (1 + sqrt(5))) = 35.24.
  AddLight(PointLight(1, 1, -1, Rgba(1, 1, 1)));
  EXPECT_EQ(DrawFacingQuad(), 0x232323u);
}

struct DirectionalCase {
  const char* name;
  D3DVECTOR direction;
  std::uint32_t expected;
};

void PrintTo(const DirectionalCase& c, std::ostream* os) {
  *os << c.name;
}

class DirectionalTest : public LightingTest,
                        public ::testing::WithParamInterface<DirectionalCase> {};

// Ld = (.8, .8, 1), Md = (1, .5, .25): full light gives (204, 102, 63.75).
TEST_P(DirectionalTest, ScalesByCosineOfIncidence) {
  material_.Diffuse = Rgba(1.0f, 0.5f, 0.25f);
  const D3DVECTOR d = GetParam().direction;
  AddLight(DirectionalLight(d.x, d.y, d.z, Rgba(0.8f, 0.8f, 1.0f)));
  // Every vertex gets the same colour, so any pixel shows it.
  EXPECT_EQ(DrawQuad(0, 0, -1, 5, 6), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Angles, DirectionalTest,
    ::testing::Values(DirectionalCase{"Head", {0, 0, 1}, 0xCC6640u},
                      DirectionalCase{"UnnormalisedDirection", {0, 0, 5}, 0xCC6640u},
                      // N.L = cos 60 = .5: (102, 51, 31.9).
                      DirectionalCase{"SixtyDegrees", {0, 0.8660254f, 0.5f}, 0x663320u},
                      DirectionalCase{"FromBehind", {0, 0.8660254f, -0.5f}, 0x000000u}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(LightingTest, LightsAddUpAndTheSumSaturates) {
  // Head-on .4 plus .8 at 60 degrees (N.L = .5): .8, 204. A third light of 1 head-on then
  // saturates every channel.
  AddLight(DirectionalLight(0, 0, 1, Rgba(0.4f, 0.4f, 0.4f)));
  AddLight(DirectionalLight(0, 0.8660254f, 0.5f, Rgba(0.8f, 0.8f, 0.8f)));
  EXPECT_EQ(DrawQuad(0, 0, -1, 2, 5), 0xCCCCCCu);
  AddLight(DirectionalLight(0, 0, 1, Rgba(1, 1, 1)));
  EXPECT_EQ(DrawQuad(0, 0, -1, 2, 5), 0xFFFFFFu);
}

struct ScaledNormalCase {
  const char* name;
  bool normalize;
  std::uint32_t expected;
};

void PrintTo(const ScaledNormalCase& c, std::ostream* os) {
  *os << c.name;
}

class ScaledNormalTest : public LightingTest,
                         public ::testing::WithParamInterface<ScaledNormalCase> {};

// World scales x by 4. A model normal (1, 0, -1) becomes (1/4, 0, -1) under the inverse
// transpose; renormalised, N.L with L = (0, 0, -1) is 4 / sqrt(17) = .97014 (247.4), while
// the plain matrix would give (4, 0, -1) / sqrt(17) and 1 / sqrt(17) (61.8). Without
// renormalisation (1/4, 0, -1) . L = 1.
TEST_P(ScaledNormalTest, NormalsFollowTheInverseTranspose) {
  world_ = ScalingMatrix(4.0f, 1.0f, 1.0f);
  SetState(D3DRS_NORMALIZENORMALS, GetParam().normalize ? TRUE : FALSE);
  AddLight(DirectionalLight(0, 0, 1, Rgba(1, 1, 1)));
  EXPECT_EQ(DrawQuad(1, 0, -1, 3, 3, 0.25f), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Renormalisation, ScaledNormalTest,
                         ::testing::Values(ScaledNormalCase{"On", true, 0xF7F7F7u},
                                           ScaledNormalCase{"Off", false, 0xFFFFFFu}),
                         [](const auto& test) { return std::string(test.param.name); });

// The view turns the scene half round about y (x and z negated), so the camera sees the quad's
// back: both sides are drawn. In camera space the quad's normal is (0, 0, 1).
class CameraSpaceLightingTest : public LightingTest {
 protected:
  CameraSpaceLightingTest() {
    view_ = ScalingMatrix(-1.0f, 1.0f, -1.0f);
    SetState(D3DRS_CULLMODE, D3DCULL_NONE);
  }
};

TEST_F(CameraSpaceLightingTest, DirectionalLightTurnsWithTheView) {
  // World direction (0, 0, 1) becomes (0, 0, -1): L = (0, 0, 1), head-on, .8 * 255 = 204.
  // Left in world space it would light the quad from behind: black.
  AddLight(DirectionalLight(0, 0, 1, Rgba(0.8f, 0.8f, 0.8f)));
  EXPECT_EQ(DrawQuad(0, 0, -1, 4, 4), 0xCCCCCCu);
}

TEST_F(CameraSpaceLightingTest, PointLightMovesWithTheView) {
  // Pixel (0, 0) is world vertex (1, 1, 0), camera (-1, 1, 0); the light at world (1, 1, -1)
  // is at camera (-1, 1, 1): 1 away, head-on, Atten .5, .8 * .5 * 255 = 102. Left in world
  // space it would stand behind the quad: black.
  AddLight(PointLight(1, 1, -1, Rgba(0.8f, 0.8f, 0.8f)));
  EXPECT_EQ(DrawQuad(0, 0, -1), 0x666666u);
}

struct SpotCase {
  const char* name;
  float axisX, axisZ;  // unit spot direction; rho = axisZ towards the vertex below the light
  float falloff;
  std::uint32_t expected;
};

void PrintTo(const SpotCase& c, std::ostream* os) {
  *os << c.name;
}

class SpotTest : public LightingTest, public ::testing::WithParamInterface<SpotCase> {};

// A spot 1 in front of vertex (-1, 1, 0) with cos(Theta/2) = .9, cos(Phi/2) = .5, no
// attenuation, Ld = .8: rho = .7 lies halfway, so Spot = .5 ^ Falloff.
TEST_P(SpotTest, FallsOffBetweenInnerAndOuterCone) {
  D3DLIGHT8 light = PointLight(-1, 1, -1, Rgba(0.8f, 0.8f, 0.8f));
  light.Type = D3DLIGHT_SPOT;
  light.Attenuation1 = 0.0f;
  light.Direction = {GetParam().axisX, 0.0f, GetParam().axisZ};
  light.Theta = 2.0f * std::acos(0.9f);
  light.Phi = 2.0f * std::acos(0.5f);
  light.Falloff = GetParam().falloff;
  AddLight(light);
  EXPECT_EQ(DrawFacingQuad(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cones, SpotTest,
    ::testing::Values(SpotCase{"InsideInnerCone", 0.0f, 1.0f, 1.0f, 0xCCCCCCu},
                      SpotCase{"HalfwayLinear", 0.71414284f, 0.7f, 1.0f, 0x666666u},
                      SpotCase{"HalfwaySquared", 0.71414284f, 0.7f, 2.0f, 0x333333u},
                      SpotCase{"OutsideOuterCone", 0.8660254f, 0.5f, 1.0f, 0x000000u}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace swd3d::pipeline_test
