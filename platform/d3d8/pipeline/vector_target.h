// The instruction sets the pipeline's vector stages are built for. Each processor runs the
// best one it has unless told otherwise; every one performs the same operations in the same
// order, so all of them draw the same pixels to the bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace swd3d {

struct VectorTarget {
  std::int64_t bit;  // the vector library's bit for the instruction set

  bool operator==(const VectorTarget&) const = default;
};

// The best instruction set built in that this processor runs.
VectorTarget BestVectorTarget();

// The portable one, which uses no vector instructions and runs everywhere.
VectorTarget PortableVectorTarget();

// Every instruction set built in that this processor runs, best first, the portable one last.
std::vector<VectorTarget> RunnableVectorTargets();

const char* VectorTargetName(VectorTarget target);

}  // namespace swd3d
