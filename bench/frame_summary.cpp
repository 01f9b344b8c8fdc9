#include "bench/frame_summary.h"

#include <unistd.h>

#include <cstdio>

#include "bench/frame_bench_names.h"

namespace perf {

// Colour codes only on a terminal, so that output sent to a file or a pipe stays plain text.
FrameSummary::FrameSummary()
    : ConsoleReporter(isatty(fileno(stdout)) != 0 ? OO_ColorTabular : OO_Tabular) {}

// With repetitions the median stands; without, the one run. For either, accumulated time over
// iterations is the time per iteration the console shows.
void FrameSummary::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred || run.iterations == 0) continue;
    const std::string& name = run.run_name.function_name;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if (run.run_type == Run::RT_Aggregate && !median) continue;
    if (!median && fromMedian_.count(name) != 0) continue;
    seconds_[name] = run.real_accumulated_time / static_cast<double>(run.iterations);
    if (median) fromMedian_.insert(name);
  }
}

void FrameSummary::PrintSummary() const {
  if (!Has(names::kFrame)) return;
  std::printf("\nSummary (wall-clock time per frame)\n");
  std::printf("  %-34s %9.4f ms  = %8.1f frames/s\n", names::kFrame, Ms(names::kFrame),
              1e3 / Ms(names::kFrame));
  if (Has(names::kFrameOneThread)) {
    std::printf("  %-34s %9.4f ms  = %8.1f frames/s\n", names::kFrameOneThread,
                Ms(names::kFrameOneThread), 1e3 / Ms(names::kFrameOneThread));
    std::printf("  %-34s %9.2f\n", "speed-up over 1 thread",
                Ms(names::kFrameOneThread) / Ms(names::kFrame));
  }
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
    // Unlit vertices all share one colour, so this also counts the Gouraud shading it spares.
    std::printf("    %-32s %9.4f ms  (frame - %s)\n", "lighting and shading",
                Ms(names::kFrame) - Ms(names::kUnlit), names::kUnlit);
  }
}

}  // namespace perf
