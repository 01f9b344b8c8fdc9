/*
 * Checks that the material and light fill functions set the whole record, including fields that
 * have no argument of their own. Where a test expects zeros, the record goes through ScribbleOver
 * first, so the zeros have to come from the fill call. Copied values are compared exactly; only a
 * normalised direction that needs rounding gets a tolerance.
 */
#include <gtest/gtest.h>

#include "FloatExpectations.h"
#include "dxgutils/DXGUtils.h"

namespace {

void ExpectColour(const D3DCOLORVALUE& c, float r, float g, float b, float a) {
  EXPECT_EQ(c.r, r);
  EXPECT_EQ(c.g, g);
  EXPECT_EQ(c.b, b);
  EXPECT_EQ(c.a, a);
}

TEST(FillMaterial, AmbientCopiesDiffuseAndEverythingElseIsZero) {
  D3DMATERIAL8 m;
  ScribbleOver(m);
  FillMaterial(m, 1.0f, 0.5f, 0.0f, 0.0f);
  ExpectColour(m.Diffuse, 1.0f, 0.5f, 0.0f, 0.0f);
  ExpectColour(m.Ambient, 1.0f, 0.5f, 0.0f, 0.0f);
  ExpectColour(m.Specular, 0, 0, 0, 0);
  ExpectColour(m.Emissive, 0, 0, 0, 0);
  EXPECT_EQ(m.Power, 0.0f);
}

// Four different values make a swap of any two components show up; the test above has blue and
// alpha both 0 and could not tell them apart.
TEST(FillMaterial, KeepsComponentOrder) {
  D3DMATERIAL8 m;
  FillMaterial(m, 0.1f, 0.2f, 0.3f, 0.4f);
  ExpectColour(m.Diffuse, 0.1f, 0.2f, 0.3f, 0.4f);
  ExpectColour(m.Ambient, 0.1f, 0.2f, 0.3f, 0.4f);
}

// Diffuse, Direction and Range are left to the caller, because they follow from each test's
// arguments.
void ExpectOnlyDirectionalFieldsSet(const D3DLIGHT8& l) {
  EXPECT_EQ(l.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(static_cast<int>(l.Type), 3);
  ExpectColour(l.Specular, 0, 0, 0, 0);
  ExpectColour(l.Ambient, 0, 0, 0, 0);
  ExpectVectorExact(l.Position, {0, 0, 0});
  EXPECT_EQ(l.Falloff, 0.0f);
  EXPECT_EQ(l.Attenuation0, 0.0f);
  EXPECT_EQ(l.Attenuation1, 0.0f);
  EXPECT_EQ(l.Attenuation2, 0.0f);
  EXPECT_EQ(l.Theta, 0.0f);
  EXPECT_EQ(l.Phi, 0.0f);
}

TEST(FillDirectionalLight, WhiteLightWithNormalisedDirection) {
  D3DLIGHT8 l;
  ScribbleOver(l);
  FillDirectionalLight({-0.5f, -0.5f, -1.0f}, l, 1.0f, 1.0f, 1.0f, 0.0f);
  ExpectOnlyDirectionalFieldsSet(l);
  ExpectColour(l.Diffuse, 1, 1, 1, 0);
  // (-1, -1, -2) / sqrt 6.
  ExpectVectorFloatEq(l.Direction, {-0.40824829f, -0.40824829f, -0.81649658f});
  EXPECT_EQ(l.Range, 0.0f);
}

TEST(FillDirectionalLight, ColouredLightKeepsComponentOrderAndRange) {
  D3DLIGHT8 l;
  ScribbleOver(l);
  FillDirectionalLight({0.0f, 3.0f, 0.0f}, l, 0.2f, 0.4f, 0.6f, 100.0f);
  ExpectOnlyDirectionalFieldsSet(l);
  ExpectColour(l.Diffuse, 0.2f, 0.4f, 0.6f, 0.0f);
  // 3 / 3 is exactly 1, so no tolerance is needed.
  ExpectVectorExact(l.Direction, {0, 1, 0});
  EXPECT_EQ(l.Range, 100.0f);
}

TEST(FillDirectionalLight, DirectionMayComeFromTheRecordItself) {
  D3DLIGHT8 l;
  ScribbleOver(l);
  // The direction is input and output at once. Clearing the record before reading it through a
  // reference would lose the -2 and give (0, 0, 0).
  l.Direction = {0.0f, 0.0f, -2.0f};
  FillDirectionalLight(l.Direction, l, 1.0f, 1.0f, 1.0f, 0.0f);
  ExpectVectorExact(l.Direction, {0, 0, -1});
}

TEST(FillDirectionalLight, ZeroDirectionStaysZero) {
  D3DLIGHT8 l;
  ScribbleOver(l);
  FillDirectionalLight({0, 0, 0}, l, 1.0f, 1.0f, 1.0f, 0.0f);
  ExpectOnlyDirectionalFieldsSet(l);
  ExpectVectorExact(l.Direction, {0, 0, 0});
}

}  // namespace
