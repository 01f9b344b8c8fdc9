// Makes the vector library choose one instruction set while this lives, through its own test
// hook, so that what is dispatched meanwhile (the pipeline's stages taken then included) runs
// on that set; the library's own choice is back once it goes.
#pragma once

#include <hwy/targets.h>

#include "platform/d3d8/pipeline/vector_target.h"

namespace swd3d::pipeline_test {

class PickedVectorTarget {
 public:
  explicit PickedVectorTarget(VectorTarget target) { hwy::SetSupportedTargetsForTest(target.bit); }
  ~PickedVectorTarget() { hwy::SetSupportedTargetsForTest(0); }
  PickedVectorTarget(const PickedVectorTarget&) = delete;
  PickedVectorTarget& operator=(const PickedVectorTarget&) = delete;
};

}  // namespace swd3d::pipeline_test
