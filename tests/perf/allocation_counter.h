// Counts the heap allocations a stretch of code makes. The test binary that links
// allocation_counter.cpp replaces the global operator new and, on glibc, interposes malloc,
// calloc and realloc; both counts run only between Start and Stop, so set-up is not counted.
#pragma once

#include <cstdint>

namespace perf {

struct AllocationCounts {
  std::uint64_t operatorNew;   // every form of global operator new and new[]
  std::uint64_t mallocFamily;  // malloc, calloc, realloc, including those behind operator new
};

// Whether malloc and its kin are counted in this build (glibc only).
bool CountsMalloc();

class AllocationCounter {
 public:
  // Starts counting from zero.
  static void Start();
  // Stops counting and returns what was counted since Start.
  static AllocationCounts Stop();
};

}  // namespace perf
