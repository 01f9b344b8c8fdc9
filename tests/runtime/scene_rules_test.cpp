// The order in which BeginScene, EndScene and Present may be called.
#include <string>
#include <vector>

#include "runtime_fixture.h"

namespace runtime_test {
namespace {

// Plays short scripts of scene calls against a device and compares each result with the one the
// script expects. Every case gets a fresh device from DeviceTest, so it starts with no scene open,
// and steps within a case build on the state left by those before. A separate test looks at the
// window itself, to show that a refused Present has no visible effect.
enum class Call { Begin, End, Present };

struct Step {
  Call call;
  HRESULT expected;
};

// The name becomes part of the gtest name, so it must stay unique after spaces are turned into
// underscores.
struct SceneCase {
  const char* name;
  std::vector<Step> steps;
};

class SceneRulesTest : public DeviceTest, public ::testing::WithParamInterface<SceneCase> {
 protected:
  HRESULT Make(Call call) {
    switch (call) {
      case Call::Begin:
        return device->BeginScene();
      case Call::End:
        return device->EndScene();
      case Call::Present:
        return device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    // Reached only by a value outside the enumeration. No script expects E_FAIL, so such a step
    // would be reported as a mismatch.
    return E_FAIL;
  }
};

TEST_P(SceneRulesTest, EachCallGivesItsResult) {
  const std::vector<Step>& steps = GetParam().steps;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // EXPECT lets the remaining steps run after a mismatch, so the log shows how the whole
    // sequence went.
    EXPECT_EQ(Make(steps[i].call), steps[i].expected) << "step " << i;
  }
}

constexpr HRESULT kRefused = D3DERR_INVALIDCALL;

// Present inside an open scene is refused: a frame is shown only once its scene is closed.
INSTANTIATE_TEST_SUITE_P(
    Sequences, SceneRulesTest,
    ::testing::Values(
        SceneCase{"frame", {{Call::Begin, S_OK}, {Call::End, S_OK}, {Call::Present, S_OK}}},
        SceneCase{"two frames",
                  {{Call::Begin, S_OK},
                   {Call::End, S_OK},
                   {Call::Present, S_OK},
                   {Call::Begin, S_OK},
                   {Call::End, S_OK},
                   {Call::Present, S_OK}}},
        SceneCase{"end without begin", {{Call::End, kRefused}}},
        SceneCase{"begin twice", {{Call::Begin, S_OK}, {Call::Begin, kRefused}, {Call::End, S_OK}}},
        SceneCase{"end twice", {{Call::Begin, S_OK}, {Call::End, S_OK}, {Call::End, kRefused}}},
        SceneCase{"refused begin leaves the scene open",
                  {{Call::Begin, S_OK},
                   {Call::Begin, kRefused},
                   {Call::End, S_OK},
                   {Call::End, kRefused}}},
        SceneCase{"present inside a scene",
                  {{Call::Begin, S_OK},
                   {Call::Present, kRefused},
                   {Call::End, S_OK},
                   {Call::Present, S_OK}}},
        SceneCase{"present without a scene", {{Call::Present, S_OK}, {Call::Present, S_OK}}}),
    [](const ::testing::TestParamInfo<SceneCase>& tested) {
      std::string name = tested.param.name;
      // gtest does not accept spaces in parameter names: "end twice" becomes "end_twice".
      for (char& c : name) c = (c == ' ') ? '_' : c;
      return name;
    });

TEST_F(DeviceTest, RefusedPresentShowsNothing) {
  ASSERT_EQ(device->BeginScene(), S_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  // Asks the window, not the device, so a Present that returned an error yet still showed a frame
  // would be caught.
  EXPECT_EQ(window.Presents(), 0);
  // Succeeds only if the refused Present left the scene open.
  EXPECT_EQ(device->EndScene(), S_OK);
}

}  // namespace
}  // namespace runtime_test
