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

// The table holds an initialiser first, then one entry per dynamic target in the order of the
// chosen-target mask, then the fallback.
std::size_t DispatchTableIndex(VectorTarget target) {
  if (target.bit == kPortableBit) return HWY_MAX_DYNAMIC_TARGETS + 1;
  return hwy::Num0BitsBelowLS1Bit_Nonzero64(
      static_cast<std::uint64_t>(HWY_CHOSEN_TARGET_SHIFT(target.bit)));
}

}  // namespace swd3d
