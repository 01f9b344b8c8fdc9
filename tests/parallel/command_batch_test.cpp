// A batch stores a draw's state only where it differs from the draw before, and every draw
// still reads back exactly the state it was recorded with, also after a rollback.
#include "platform/d3d8/parallel/command_batch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace swd3d {
namespace {

struct DeviceState {
  std::vector<DWORD> renderStates = std::vector<DWORD>(kRenderStateCount, 7);
  D3DMATRIX world{}, view{}, projection{};
  D3DMATERIAL8 material{};
  std::vector<LightSlot> lights = std::vector<LightSlot>(3);

  DrawState View() const {
    return {renderStates.data(), world, view, projection, material, lights.data(), lights.size()};
  }
};

// Records a draw reading `state` and returns its index.
std::size_t Record(Batch& batch, const DeviceState& state) {
  RecordedDraw draw{};
  batch.RecordState(state.View(), draw);
  batch.draws.push_back(draw);
  return batch.draws.size() - 1;
}

::testing::AssertionResult Reads(const Batch& batch, std::size_t draw, const DeviceState& state) {
  const DrawState read = batch.StateOf(batch.draws[draw]);
  if (std::memcmp(read.renderStates, state.renderStates.data(),
                  kRenderStateCount * sizeof(DWORD)) != 0)
    return ::testing::AssertionFailure() << "render states";
  if (std::memcmp(&read.world, &state.world, sizeof read.world) != 0 ||
      std::memcmp(&read.projection, &state.projection, sizeof read.projection) != 0)
    return ::testing::AssertionFailure() << "matrices";
  std::size_t enabled = 0;
  for (const LightSlot& slot : state.lights) {
    if (!slot.enabled) continue;
    if (enabled >= read.lightCount ||
        std::memcmp(&read.lights[enabled].light, &slot.light, sizeof slot.light) != 0)
      return ::testing::AssertionFailure() << "light " << enabled;
    ++enabled;
  }
  if (enabled != read.lightCount) return ::testing::AssertionFailure() << "light count";
  return ::testing::AssertionSuccess();
}

TEST(CommandBatch, DrawStateIsStoredOnlyWhenItChangedAndReadBackAsRecorded) {
  Batch batch(4);
  DeviceState state;
  state.lights[0].enabled = true;
  state.lights[2].enabled = true;
  state.lights[2].light.Range = 5.0f;
  std::vector<DeviceState> seen;
  std::vector<std::size_t> draws;
  const auto record = [&] {
    draws.push_back(Record(batch, state));
    seen.push_back(state);
  };
  record();
  record();  // the same state: nothing new stored
  EXPECT_EQ(batch.settings.size(), 1u);
  EXPECT_EQ(batch.lights.size(), 2u);
  state.renderStates[D3DRS_ZFUNC] = D3DCMP_ALWAYS;
  record();
  state.world._41 = 3.0f;
  record();
  EXPECT_EQ(batch.settings.size(), 3u);
  EXPECT_EQ(batch.lights.size(), 2u) << "the lights did not change";
  state.lights[1].enabled = true;
  record();
  EXPECT_EQ(batch.settings.size(), 3u);
  EXPECT_EQ(batch.lights.size(), 5u);
  const BatchMark mark = batch.Marked();
  state.material.Power = 2.0f;
  state.lights[0].enabled = false;
  record();
  batch.Rollback(mark);
  draws.pop_back();
  seen.pop_back();
  record();  // after the rollback, stored anew against what is left
  for (std::size_t k = 0; k < draws.size(); ++k) EXPECT_TRUE(Reads(batch, draws[k], seen[k])) << k;
  // The device's state changing later reaches no recorded draw.
  state.renderStates.assign(kRenderStateCount, 9);
  for (std::size_t k = 0; k < draws.size(); ++k) EXPECT_TRUE(Reads(batch, draws[k], seen[k])) << k;
}

}  // namespace
}  // namespace swd3d
