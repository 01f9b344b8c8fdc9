#include "bench/frame_summary.h"

#include <cstdio>

#include "bench/frame_bench_names.h"

namespace perf {

// Repetitions overwrite each other: the last one stands, aggregates are not used.
void FrameSummary::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
    seconds_[run.run_name.function_name] =
        run.real_accumulated_time / static_cast<double>(run.iterations);
  }
}

void FrameSummary::PrintSummary() const {
  if (!Has(names::kFrame)) return;
  std::printf("\nSummary (wall-clock time per frame)\n");
  std::printf("  %-34s %9.4f ms  = %8.1f frames/s\n", names::kFrame, Ms(names::kFrame),
              1e3 / Ms(names::kFrame));
  if (!Has(names::kFloor)) return;
  std::printf("  %-34s %9.4f ms  = %8.1f frames/s\n", names::kFloor, Ms(names::kFloor),
              1e3 / Ms(names::kFloor));
  std::printf("  %-34s %9.2f\n", "frame / floor", Ms(names::kFrame) / Ms(names::kFloor));
  PrintAboveFloor();
}

// Every part's benchmark also clears and presents, so the floor comes off each.
void FrameSummary::PrintAboveFloor() const {
  std::printf("  above the floor:\n");
  const double floor = Ms(names::kFloor);
  std::printf("    %-32s %9.4f ms\n", "whole frame", Ms(names::kFrame) - floor);
  double groups = 0.0;
  int groupsFound = 0;
  for (const char* group : {names::kRoom, names::kCone, names::kSphere}) {
    if (!Has(group)) continue;
    std::printf("    %-32s %9.4f ms\n", group, Ms(group) - floor);
    groups += Ms(group) - floor;
    ++groupsFound;
  }
  if (groupsFound == 3) std::printf("    %-32s %9.4f ms\n", "room + cone + sphere", groups);
  if (Has(names::kTransformCulled)) {
    std::printf("    %-32s %9.4f ms  (no lighting, no pixels)\n", names::kTransformCulled,
                Ms(names::kTransformCulled) - floor);
  }
  if (Has(names::kUnlit)) {
    std::printf("    %-32s %9.4f ms  (frame - %s)\n", "lighting",
                Ms(names::kFrame) - Ms(names::kUnlit), names::kUnlit);
  }
}

}  // namespace perf
