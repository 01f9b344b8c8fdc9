// The program's frame allocates nothing: after a few frames to let the runtime's working memory
// grow, a hundred frames with the sphere moving (and its angle wrapping past 2 pi) make no call
// to operator new or malloc, on any thread: the device draws on one thread and on several.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/scene_rig.h"
#include "tests/perf/allocation_counter.h"

namespace perf {
namespace {

constexpr int kWarmUpFrames = 5;
constexpr int kCountedFrames = 100;

// The counter must see allocations, or a count of zero would prove nothing. The calls go through
// volatile pointers so the compiler cannot drop an allocation it sees freed unused.
TEST(AllocationCounter, SeesOperatorNewAndMallocMadeWhileCounting) {
  void* (*volatile allocate)(std::size_t) = ::operator new;
  void* (*volatile allocateRaw)(std::size_t) = std::malloc;
  AllocationCounter::Start();
  void* fromNew = allocate(24);
  void* fromMalloc = allocateRaw(24);
  const AllocationCounts counts = AllocationCounter::Stop();
  ::operator delete(fromNew);
  std::free(fromMalloc);
  EXPECT_EQ(counts.operatorNew, 1u);
  if (CountsMalloc()) {
    EXPECT_EQ(counts.mallocFamily, 2u);  // operator new's own malloc too
  }
}

class FrameAllocations : public ::testing::TestWithParam<int> {};

TEST_P(FrameAllocations, HundredFramesWithTheSphereMovingAllocateNothing) {
  // With workers, frames go in flight as into a window on a display.
  SceneRig rig(RigShape{kSceneSize, kSceneSize, GetParam(), GetParam() > 1});
  ASSERT_TRUE(rig.Ready()) << rig.Problem();
  ASSERT_EQ(rig.RealDevice().DrawThreads(), GetParam());
  // Close enough to 2 pi that the counted frames cross the wrap.
  OrbitAngle = 5.5f;
  for (int i = 0; i < kWarmUpFrames; ++i) ASSERT_EQ(rig.RenderNextFrame(), S_OK);
  const float angleBefore = OrbitAngle;
  const int presentsBefore = rig.Screen().Presents();

  // No assertion inside: a failing one would allocate its message.
  int failedFrames = 0;
  AllocationCounter::Start();
  for (int i = 0; i < kCountedFrames; ++i) failedFrames += FAILED(rig.RenderNextFrame()) ? 1 : 0;
  const AllocationCounts counts = AllocationCounter::Stop();

  EXPECT_EQ(failedFrames, 0);
  EXPECT_EQ(rig.Screen().Presents() - presentsBefore, kCountedFrames);
  EXPECT_LT(OrbitAngle, angleBefore) << "the angle should have wrapped past 2 pi";
  EXPECT_EQ(counts.operatorNew, 0u);
  EXPECT_EQ(counts.mallocFamily, 0u);
}

INSTANTIATE_TEST_SUITE_P(Threads, FrameAllocations, ::testing::Values(1, 4),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::to_string(param.param) + "_threads";
                         });

}  // namespace
}  // namespace perf
