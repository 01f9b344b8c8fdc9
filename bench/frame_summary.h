// The console report, followed by figures worked out across benchmarks: frames per second, the
// frame against the floor of clearing and presenting, and each part's cost above that floor.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace perf {

class FrameSummary final : public benchmark::ConsoleReporter {
 public:
  FrameSummary();
  void ReportRuns(const std::vector<Run>& runs) override;

  // Prints what the runs allow; a figure whose benchmarks were filtered out is left out. With
  // repetitions, each benchmark's median is used.
  void PrintSummary() const;

 private:
  // Wall-clock seconds per iteration, by benchmark name.
  std::map<std::string, double> seconds_;
  std::set<std::string> fromMedian_;
  bool Has(const std::string& name) const { return seconds_.count(name) != 0; }
  double Ms(const std::string& name) const { return seconds_.at(name) * 1e3; }
  void PrintAboveFloor() const;
};

}  // namespace perf
