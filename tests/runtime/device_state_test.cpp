// The device's fixed-function state: render-state defaults, transforms, material and lights.
#include <cstring>

#include "runtime_fixture.h"

namespace runtime_test {
namespace {

// Turns any number into a render state type, so a test can pass numbers that have no named state,
// such as 0 or the first one past the table.
constexpr D3DRENDERSTATETYPE State(DWORD number) {
  return static_cast<D3DRENDERSTATETYPE>(number);
}

// Reads one state back through the public call. Failures are reported with EXPECT because ASSERT
// cannot be used in a function that returns a value.
DWORD Get(IDirect3DDevice8* device, D3DRENDERSTATETYPE state) {
  // A filler that no caller expects: if the call reported success without writing, the comparison
  // at the caller would still fail.
  DWORD value = 0xDEADBEEF;
  EXPECT_EQ(device->GetRenderState(state, &value), S_OK) << state;
  return value;
}

// Compares the stored bytes, not the values, so 0.0f and -0.0f count as different. Both arguments
// must have the same type, since only the size of the first is used.
bool SameBytes(const auto& a, const auto& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(DeviceTest, RenderStatesStartAtThePublishedDefaults) {
  struct Case {
    D3DRENDERSTATETYPE state;
    DWORD value;
  };
  // The test sets no state beforehand, so what is read here comes from device creation alone.
  const Case cases[] = {
      {D3DRS_ZENABLE, D3DZB_TRUE},  // the device has a depth buffer
      {D3DRS_FILLMODE, D3DFILL_SOLID},
      {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
      {D3DRS_ZWRITEENABLE, TRUE},
      {D3DRS_ALPHATESTENABLE, FALSE},
      {D3DRS_LASTPIXEL, TRUE},
      {D3DRS_SRCBLEND, 2},   // one
      {D3DRS_DESTBLEND, 1},  // zero
      {D3DRS_CULLMODE, D3DCULL_CCW},
      {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
      {D3DRS_ALPHAREF, 0},
      {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
      {D3DRS_DITHERENABLE, FALSE},
      {D3DRS_ALPHABLENDENABLE, FALSE},
      {D3DRS_FOGENABLE, FALSE},
      {D3DRS_SPECULARENABLE, FALSE},
      {D3DRS_LIGHTING, TRUE},
      {D3DRS_AMBIENT, 0},
      {D3DRS_COLORVERTEX, TRUE},
      {D3DRS_LOCALVIEWER, TRUE},
      {D3DRS_NORMALIZENORMALS, FALSE},
      {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
      {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
      {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
      {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(device, c.state), c.value) << c.state;
}

TEST_F(RuntimeTest, DepthTestStartsOffWithoutADepthBuffer) {
  // Declared before the device and released after it, so the window outlives the device that
  // presents to it.
  MemoryWindow window(2, 2);
  D3DPRESENT_PARAMETERS parameters = ProgramParameters();
  // The one parameter changed from the usual set; it is what turns the expected default from
  // D3DZB_TRUE to D3DZB_FALSE.
  parameters.EnableAutoDepthStencil = FALSE;
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(CreateProgramDevice(root, &window, &parameters, &device), S_OK);
  EXPECT_EQ(Get(device, D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_FALSE));
  device->Release();
}

TEST_F(DeviceTest, RenderStatesInsideTheTableAreKeptAndBeyondItRefused) {
  // The highest number the table holds; last + 1 below is the first that must be refused.
  const DWORD last = swd3d::kRenderStateCount - 1;
  for (DWORD number : {DWORD{0}, DWORD{D3DRS_AMBIENT}, DWORD{200}, last}) {
    // Adding the number gives each state its own value, for example 0x002020E8 for state 200, so a
    // read that returned another state's entry would not match.
    ASSERT_EQ(device->SetRenderState(State(number), 0x00202020u + number), S_OK) << number;
    EXPECT_EQ(Get(device, State(number)), 0x00202020u + number) << number;
  }
  // Checks the first number past the end and the largest possible one, which would turn into -1 if
  // it were treated as a signed index.
  for (DWORD number : {last + 1, DWORD{0xFFFFFFFFu}}) {
    EXPECT_EQ(device->SetRenderState(State(number), 1), D3DERR_INVALIDCALL) << number;
    DWORD value = 0;
    EXPECT_EQ(device->GetRenderState(State(number), &value), D3DERR_INVALIDCALL) << number;
  }
  // The state itself is valid, so the refusal can only be due to the null pointer.
  EXPECT_EQ(device->GetRenderState(D3DRS_LIGHTING, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, TransformsStartAsIdentityAndKeepWhatIsSet) {
  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  D3DMATRIX distinct[3];
  for (int i = 0; i < 3; ++i) {
    // Matrix i holds the values i * 16 to i * 16 + 15, row by row: element 6 of matrix 1 is
    // m[1][2] = 22. No value occurs twice in the three matrices, so a transposed or swapped matrix
    // cannot pass.
    for (int e = 0; e < 16; ++e) distinct[i].m[e / 4][e % 4] = static_cast<float>(i * 16 + e);
  }
  const D3DTRANSFORMSTATETYPE states[] = {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION};
  for (D3DTRANSFORMSTATETYPE state : states) {
    // Starts as all zeros, so a call that succeeds without writing fails the identity check.
    D3DMATRIX read{};
    ASSERT_EQ(device->GetTransform(state, &read), S_OK) << state;
    EXPECT_TRUE(SameBytes(read, identity)) << state;
  }
  // All three are set before any is read back, so a write that landed on another transform would
  // show.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(device->SetTransform(states[i], &distinct[i]), S_OK);
  for (int i = 0; i < 3; ++i) {
    D3DMATRIX read{};
    ASSERT_EQ(device->GetTransform(states[i], &read), S_OK);
    EXPECT_TRUE(SameBytes(read, distinct[i])) << states[i];
  }
}

// Only the transforms the pipeline applies exist; texture (16) and further world (257)
// matrices are refused.
TEST_F(DeviceTest, OtherTransformsAndMissingMatricesAreRefused) {
  D3DMATRIX matrix{};
  // View is 2, projection 3 and world 256, so 0 and 1 lie just below the accepted numbers and 257
  // just above them.
  for (DWORD number : {DWORD{0}, DWORD{1}, DWORD{16}, DWORD{257}}) {
    const auto state = static_cast<D3DTRANSFORMSTATETYPE>(number);
    EXPECT_EQ(device->SetTransform(state, &matrix), D3DERR_INVALIDCALL) << number;
    EXPECT_EQ(device->GetTransform(state, &matrix), D3DERR_INVALIDCALL) << number;
  }
  EXPECT_EQ(device->SetTransform(D3DTS_WORLD, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->GetTransform(D3DTS_VIEW, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetMaterial(nullptr), D3DERR_INVALIDCALL);
  // An all-zero material is accepted: SetMaterial refuses the null pointer, not these contents.
  D3DMATERIAL8 material{};
  EXPECT_EQ(device->SetMaterial(&material), S_OK);
}

// Builds a point light whose range is chosen by the caller, so two lights made here with different
// ranges differ in that field alone. Direction, the cone angles and Attenuation2 stay zero.
D3DLIGHT8 PointLight(float range) {
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {0.4f, 0.4f, 0.4f, 0.0f};
  light.Position = {0.5f, 0.75f, 1.5f};
  light.Range = range;
  light.Attenuation0 = 1.0f;
  light.Attenuation1 = 1.0f;
  return light;
}

TEST_F(DeviceTest, EnablingAnUnsetLightCreatesThePublishedDefault) {
  // No SetLight came before, so the light found next was made by the enable call itself.
  ASSERT_EQ(device->LightEnable(5, TRUE), S_OK);
  const swd3d::LightSlot* slot = Self().FindLight(5);
  ASSERT_NE(slot, nullptr);
  EXPECT_TRUE(slot->enabled);
  const D3DLIGHT8& light = slot->light;
  EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
  // The byte comparison covers the fourth component too, so the default alpha has to be exactly 0.
  const D3DCOLORVALUE white{1, 1, 1, 0};
  const D3DCOLORVALUE black{0, 0, 0, 0};
  EXPECT_TRUE(SameBytes(light.Diffuse, white));
  EXPECT_TRUE(SameBytes(light.Specular, black));
  EXPECT_TRUE(SameBytes(light.Ambient, black));
  const D3DVECTOR alongZ{0, 0, 1};
  EXPECT_TRUE(SameBytes(light.Direction, alongZ));
  EXPECT_EQ(light.Range, 0.0f);
  EXPECT_EQ(Self().FindLight(4), nullptr) << "only the named index is created";

  // Disabling an unset index creates an entry as well, only with the enable off.
  ASSERT_EQ(device->LightEnable(6, FALSE), S_OK);
  ASSERT_NE(Self().FindLight(6), nullptr);
  EXPECT_FALSE(Self().FindLight(6)->enabled);
}

TEST_F(DeviceTest, SettingAndEnablingALightAreIndependent) {
  const D3DLIGHT8 first = PointLight(2.5f);
  ASSERT_EQ(device->SetLight(0, &first), S_OK);
  ASSERT_NE(Self().FindLight(0), nullptr);
  EXPECT_FALSE(Self().FindLight(0)->enabled) << "a set light starts disabled";
  ASSERT_EQ(device->LightEnable(0, TRUE), S_OK);
  EXPECT_TRUE(SameBytes(Self().FindLight(0)->light, first)) << "enabling keeps the light";

  // Differs from the first light in its range, 1.0 against 2.5, which lets the last check tell a
  // replaced light from a kept one.
  const D3DLIGHT8 second = PointLight(1.0f);
  ASSERT_EQ(device->SetLight(0, &second), S_OK);
  EXPECT_TRUE(Self().FindLight(0)->enabled) << "setting keeps the enable";
  EXPECT_TRUE(SameBytes(Self().FindLight(0)->light, second));
}

TEST_F(DeviceTest, AnyLightIndexWorksWithoutGrowingTheTableToIt) {
  const D3DLIGHT8 light = PointLight(2.0f);
  // The last index is the largest a DWORD can hold; a table sized by index would need 2^32 entries
  // for it.
  for (DWORD index : {DWORD{3}, DWORD{1000000}, DWORD{0xFFFFFFFFu}}) {
    ASSERT_EQ(device->SetLight(index, &light), S_OK) << index;
    ASSERT_EQ(device->LightEnable(index, TRUE), S_OK) << index;
  }
  ASSERT_EQ(device->SetLight(1000000, &light), S_OK);  // again: no new entry
  EXPECT_TRUE(Self().FindLight(0xFFFFFFFFu)->enabled);
  // Index 0 was never named, so it must have no entry even though far higher indices do.
  EXPECT_EQ(Self().FindLight(0), nullptr);
}

// One field of a valid light changed, and whether the device takes the result.
struct LightCase {
  const char* name;
  // The kind ValidLight starts from; a change may overwrite it, as the cases with type 0 and type
  // 4 do.
  D3DLIGHTTYPE type;
  // Alters the light in place. A plain function pointer is enough because the lambdas in the table
  // capture nothing.
  void (*change)(D3DLIGHT8&);
  HRESULT expected;
};

// Fills in the fields of every kind with values that pass for all three: a nonzero direction, and
// theta 0.5 below phi 1.0 below pi. A refusal therefore comes from the one change made afterwards.
D3DLIGHT8 ValidLight(D3DLIGHTTYPE type) {
  D3DLIGHT8 light = PointLight(2.0f);
  light.Type = type;
  light.Direction = {0.0f, -1.0f, 0.5f};
  light.Theta = 0.5f;
  light.Phi = 1.0f;
  light.Falloff = 1.0f;
  return light;
}

// Comparisons such as kNaN < 0 are false, so a check that only looks for negative values would let
// it through; the cases using it demand a refusal.
constexpr float kNaN = __builtin_nanf("");
// The "phi of pi" case needs this value accepted, so the upper limit for phi cannot be the more
// exact double value, which is smaller.
constexpr float kPi = 3.14159274f;  // pi as its nearest float, a little above pi

// Rules are tested from both sides: a bad field is refused for a kind that uses it and accepted
// for one that does not. A range of -1 fails for a point light but passes for a directional one.
const LightCase kLightCases[] = {
    {"point as made", D3DLIGHT_POINT, [](D3DLIGHT8&) {}, S_OK},
    {"spot as made", D3DLIGHT_SPOT, [](D3DLIGHT8&) {}, S_OK},
    {"directional as made", D3DLIGHT_DIRECTIONAL, [](D3DLIGHT8&) {}, S_OK},
    {"type 0", D3DLIGHT_POINT, [](D3DLIGHT8& l) { l.Type = static_cast<D3DLIGHTTYPE>(0); },
     D3DERR_INVALIDCALL},
    {"type 4", D3DLIGHT_POINT, [](D3DLIGHT8& l) { l.Type = static_cast<D3DLIGHTTYPE>(4); },
     D3DERR_INVALIDCALL},
    // Range.
    {"negative range", D3DLIGHT_POINT, [](D3DLIGHT8& l) { l.Range = -1.0f; }, D3DERR_INVALIDCALL},
    {"infinite range", D3DLIGHT_POINT, [](D3DLIGHT8& l) { l.Range = __builtin_inff(); },
     D3DERR_INVALIDCALL},
    {"spot with no-number range", D3DLIGHT_SPOT, [](D3DLIGHT8& l) { l.Range = kNaN; },
     D3DERR_INVALIDCALL},
    {"zero range", D3DLIGHT_POINT, [](D3DLIGHT8& l) { l.Range = 0.0f; }, S_OK},
    {"directional, negative range", D3DLIGHT_DIRECTIONAL, [](D3DLIGHT8& l) { l.Range = -1.0f; },
     S_OK},
    // Attenuation.
    {"negative attenuation 0", D3DLIGHT_POINT, [](D3DLIGHT8& l) { l.Attenuation0 = -0.5f; },
     D3DERR_INVALIDCALL},
    {"negative attenuation 1", D3DLIGHT_SPOT, [](D3DLIGHT8& l) { l.Attenuation1 = -1.0f; },
     D3DERR_INVALIDCALL},
    {"negative attenuation 2", D3DLIGHT_POINT, [](D3DLIGHT8& l) { l.Attenuation2 = -1e-6f; },
     D3DERR_INVALIDCALL},
    {"no-number attenuation", D3DLIGHT_POINT, [](D3DLIGHT8& l) { l.Attenuation1 = kNaN; },
     D3DERR_INVALIDCALL},
    {"all attenuation zero", D3DLIGHT_POINT,
     [](D3DLIGHT8& l) { l.Attenuation0 = l.Attenuation1 = l.Attenuation2 = 0.0f; }, S_OK},
    {"directional, negative attenuation", D3DLIGHT_DIRECTIONAL,
     [](D3DLIGHT8& l) { l.Attenuation0 = -1.0f; }, S_OK},
    // Direction.
    {"directional, zero direction", D3DLIGHT_DIRECTIONAL,
     [](D3DLIGHT8& l) {
       l.Direction = {0, 0, 0};
     },
     D3DERR_INVALIDCALL},
    {"directional, negative zero direction", D3DLIGHT_DIRECTIONAL,
     [](D3DLIGHT8& l) {
       // Negative zero equals zero in a comparison but has different bytes, so it must still count
       // as having no direction.
       l.Direction = {-0.0f, 0, -0.0f};
     },
     D3DERR_INVALIDCALL},
    {"spot, zero direction", D3DLIGHT_SPOT,
     [](D3DLIGHT8& l) {
       l.Direction = {0, 0, 0};
     },
     D3DERR_INVALIDCALL},
    {"directional, tiny direction", D3DLIGHT_DIRECTIONAL,
     [](D3DLIGHT8& l) {
       // The square of 1e-30 is too small for a float and becomes 0, so a check on the squared
       // length in floats would wrongly see a zero direction.
       l.Direction = {0, 1e-30f, 0};
     },
     S_OK},
    {"point, zero direction", D3DLIGHT_POINT,
     [](D3DLIGHT8& l) {
       l.Direction = {0, 0, 0};
     },
     S_OK},
    // Cone angles.
    {"theta greater than phi", D3DLIGHT_SPOT, [](D3DLIGHT8& l) { l.Theta = 1.5f; },
     D3DERR_INVALIDCALL},
    {"negative theta", D3DLIGHT_SPOT, [](D3DLIGHT8& l) { l.Theta = -0.1f; }, D3DERR_INVALIDCALL},
    {"phi beyond pi", D3DLIGHT_SPOT, [](D3DLIGHT8& l) { l.Phi = 3.2f; }, D3DERR_INVALIDCALL},
    {"no-number phi", D3DLIGHT_SPOT, [](D3DLIGHT8& l) { l.Phi = kNaN; }, D3DERR_INVALIDCALL},
    {"theta equal to phi", D3DLIGHT_SPOT, [](D3DLIGHT8& l) { l.Theta = l.Phi; }, S_OK},
    {"both angles zero", D3DLIGHT_SPOT, [](D3DLIGHT8& l) { l.Theta = l.Phi = 0.0f; }, S_OK},
    {"phi of pi", D3DLIGHT_SPOT, [](D3DLIGHT8& l) { l.Phi = kPi; }, S_OK},
    {"point, theta greater than phi", D3DLIGHT_POINT,
     [](D3DLIGHT8& l) {
       l.Theta = 4.0f;
       l.Phi = 5.0f;
     },
     S_OK},
    {"negative falloff", D3DLIGHT_SPOT, [](D3DLIGHT8& l) { l.Falloff = -2.0f; }, S_OK},
};

// Runs every case twice on a new device: at an empty index, and over a light that is already
// there.
TEST_F(DeviceTest, LightsAreCheckedByTheFieldsTheirKindUses) {
  for (const LightCase& c : kLightCases) {
    SCOPED_TRACE(c.name);
    D3DLIGHT8 light = ValidLight(c.type);
    c.change(light);
    const DWORD index = 2;
    ASSERT_EQ(device->SetLight(index, &light), c.expected);
    if (c.expected == S_OK) {
      ASSERT_NE(Self().FindLight(index), nullptr);
      EXPECT_TRUE(SameBytes(Self().FindLight(index)->light, light));
    } else {
      // This holds because the device is new for each case; a light left at index 2 by an earlier
      // case would be found here.
      EXPECT_EQ(Self().FindLight(index), nullptr) << "a refused light leaves the table alone";
    }
    // A refusal also leaves a light already set at the index as it was.
    const D3DLIGHT8 earlier = PointLight(1.0f);
    ASSERT_EQ(device->SetLight(7, &earlier), S_OK);
    EXPECT_EQ(device->SetLight(7, &light), c.expected);
    EXPECT_TRUE(SameBytes(Self().FindLight(7)->light, c.expected == S_OK ? light : earlier));
    // Replaces the device so that the next case starts with an empty light table. The pointer is
    // cleared in between so that it does not keep naming the released device if creation fails.
    device->Release();
    device = nullptr;
    ASSERT_EQ(CreateProgramDevice(root, &window, &parameters, &device), S_OK);
  }
  // The loop ends with a fresh device, so this call still has one to work on.
  EXPECT_EQ(device->SetLight(2, nullptr), D3DERR_INVALIDCALL);
}

// Lights reach the pipeline in the order their indices first appeared, whatever the indices
// and however often they are set again or toggled: their sum, in that order, makes the pixel.
TEST_F(DeviceTest, LightsReachThePipelineInFirstSeenOrder) {
  const D3DLIGHT8 light = PointLight(2.0f);
  // Neither rising nor falling, so a table sorted by index would fail.
  const DWORD order[] = {9, 0xFFFFFFFFu, 3, 100000, 0};
  for (DWORD index : order) ASSERT_EQ(device->SetLight(index, &light), S_OK);
  // Enabling 3 and setting 9 again touch entries that exist, and neither may move.
  ASSERT_EQ(device->LightEnable(3, TRUE), S_OK);
  ASSERT_EQ(device->SetLight(9, &light), S_OK);
  ASSERT_EQ(device->LightEnable(12, TRUE), S_OK);  // new: goes last
  // Looked up after the last call that adds a light, so this pointer and those found below
  // describe the same table.
  const swd3d::LightSlot* first = Self().FindLight(9);
  const DWORD expected[] = {9, 0xFFFFFFFFu, 3, 100000, 0, 12};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    // Slots lie next to each other in order of first use, so index 3, the third one seen, must be
    // at first + 2.
    EXPECT_EQ(Self().FindLight(expected[i]), first + i) << expected[i];
  }
}

}  // namespace
}  // namespace runtime_test
