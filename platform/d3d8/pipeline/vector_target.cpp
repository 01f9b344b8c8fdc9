#include "platform/d3d8/pipeline/vector_target.h"

#include <hwy/highway.h>
#include <hwy/targets.h>

namespace swd3d {
namespace {

// The fallback every dispatch table ends with: emulated 128-bit lanes, or single lanes where
// the compiler cannot be trusted with the emulation.
constexpr std::int64_t kPortableBit = HWY_BROKEN_EMU128 ? HWY_SCALAR : HWY_EMU128;

}  // namespace

VectorTarget BestVectorTarget() {
  static const VectorTarget best = RunnableVectorTargets().front();
  return best;
}

VectorTarget PortableVectorTarget() {
  return {kPortableBit};
}

std::vector<VectorTarget> RunnableVectorTargets() {
  std::vector<VectorTarget> targets;
  for (const std::int64_t bit : hwy::SupportedAndGeneratedTargets()) {
    if (bit != kPortableBit) targets.push_back({bit});
  }
  targets.push_back(PortableVectorTarget());
  return targets;
}

const char* VectorTargetName(VectorTarget target) {
  return hwy::TargetName(target.bit);
}

}  // namespace swd3d
