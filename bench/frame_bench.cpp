// The program's frame through the software runtime into a 400 x 400 window in memory: the
// whole frame, the floor of clearing and presenting, the parts of the frame, and a sweep of
// triangle sizes. The sphere moves one orbit step every frame, as under a fast caption.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/frame_bench_names.h"
#include "bench/frame_summary.h"
#include "bench/scene_rig.h"
#include "bench/scene_variant_device.h"
#include "bench/triangle_sweep.h"

namespace perf {
namespace {

// Frames before timing starts, so the runtime's working memory has grown to the scene.
constexpr int kWarmUpFrames = 3;

// The target and thread count the frame benchmarks draw with, from the command line.
RigShape& Shape() {
  // Presented as into the program's own window, which takes frames one Present late.
  static RigShape shape{.queueFrames = true};
  return shape;
}

bool PrepareRig(SceneRig& rig, benchmark::State& state) {
  if (!rig.Ready()) {
    state.SkipWithError(rig.Problem().c_str());
    return false;
  }
  for (int i = 0; i < kWarmUpFrames; ++i) {
    if (FAILED(rig.RenderNextFrame())) {
      state.SkipWithError("Render failed while warming up");
      return false;
    }
  }
  return true;
}

void RenderFrames(SceneRig& rig, benchmark::State& state) {
  for (auto _ : state) {
    if (FAILED(rig.RenderNextFrame())) {
      state.SkipWithError("Render failed");
      break;
    }
  }
}

void FrameWith(benchmark::State& state, const RigShape& shape) {
  SceneRig rig(shape);
  if (!PrepareRig(rig, state)) return;
  state.SetLabel(std::to_string(rig.RealDevice().BackBufferWidth()) + " x " +
                 std::to_string(rig.RealDevice().BackBufferHeight()) + ", " +
                 std::to_string(rig.RealDevice().DrawThreads()) + " thread(s)");
  RenderFrames(rig, state);
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Frame(benchmark::State& state) {
  FrameWith(state, Shape());
}

// The same frame on one thread, for the speed-up the summary prints.
void FrameOneThread(benchmark::State& state) {
  RigShape shape = Shape();
  shape.threads = 1;
  FrameWith(state, shape);
}

// What every frame costs before anything is drawn: the program's clear and present alone.
void Floor(benchmark::State& state) {
  SceneRig rig(Shape());
  if (!PrepareRig(rig, state)) return;
  IDirect3DDevice8& device = rig.Device();
  for (auto _ : state) {
    device.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00FFFFFF, 1.0f, 0);
    device.BeginScene();
    device.EndScene();
    if (FAILED(device.Present(nullptr, nullptr, nullptr, nullptr))) {
      state.SkipWithError("Present failed");
      break;
    }
  }
}

// The program's whole Render through a stand-in device made by `makeStandIn`.
template <typename MakeStandIn>
void FrameThrough(benchmark::State& state, MakeStandIn makeStandIn, const char* label) {
  SceneRig rig(Shape());
  if (!rig.Ready()) {
    state.SkipWithError(rig.Problem().c_str());
    return;
  }
  auto standIn = makeStandIn(rig.Device());
  rig.Interpose(standIn.get());
  if (PrepareRig(rig, state)) RenderFrames(rig, state);
  rig.Interpose(nullptr);
  state.SetLabel(label);
}

void GroupAlone(benchmark::State& state, SceneGroup group) {
  FrameThrough(
      state,
      [group](IDirect3DDevice8& device) {
        return std::make_unique<GroupOnlyDevice>(device, group);
      },
      "clear + present + only this group's draws, with the program's states");
}

// The pipeline offers no entry for transform and lighting alone, and lights only vertices of
// triangles that survive culling; so this times the nearest thing from outside.
void TransformAllCulled(benchmark::State& state) {
  FrameThrough(
      state,
      [](IDirect3DDevice8& device) { return std::make_unique<DegenerateWorldDevice>(device); },
      "approximation: clear + present + every vertex transformed and clip-tested, every "
      "triangle degenerate and culled; no vertex lit, no pixel drawn");
}

void FrameUnlit(benchmark::State& state) {
  FrameThrough(
      state, [](IDirect3DDevice8& device) { return std::make_unique<UnlitDevice>(device); },
      "the whole frame with lighting forced off");
}

void SweepWith(benchmark::State& state, SweepVertices vertices, const char* label) {
  const TriangleTiling tiling = TileScreen(static_cast<int>(state.range(0)), kSceneSize);
  TriangleSweep sweep(tiling, vertices);
  if (!sweep.Problem().empty()) {
    state.SkipWithError(sweep.Problem().c_str());
    return;
  }
  for (auto _ : state) sweep.Draw();
  const auto draws = static_cast<double>(state.iterations());
  state.counters["triangles/s"] =
      benchmark::Counter(draws * tiling.TriangleCount(), benchmark::Counter::kIsRate);
  state.counters["pixels/s"] = benchmark::Counter(draws * static_cast<double>(tiling.PixelCount()),
                                                  benchmark::Counter::kIsRate);
  state.counters["triangles"] = tiling.TriangleCount();
  state.SetLabel(label);
}

void TriangleSizes(benchmark::State& state) {
  SweepWith(state, SweepVertices::kRepeated, "lit, depth on, one draw of the tiling per iteration");
}

// The same with no vertex repeated: what finding repeats costs a draw that has none.
void TriangleSizesDistinct(benchmark::State& state) {
  SweepWith(state, SweepVertices::kDistinct, "as sweep/triangle_pixels, every vertex distinct");
}

// Every benchmark is timed, and its rates counted, by wall time: the frame is drawn on worker
// threads, whose work the main thread's processor time leaves out.
void RegisterFrameBenchmarks() {
  benchmark::RegisterBenchmark(names::kFrame, Frame)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark(names::kFrameOneThread, FrameOneThread)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(names::kFloor, Floor)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark(names::kTransformCulled, TransformAllCulled)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(names::kUnlit, FrameUnlit)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(names::kRoom, GroupAlone, SceneGroup::kRoom)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(names::kCone, GroupAlone, SceneGroup::kCone)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(names::kSphere, GroupAlone, SceneGroup::kSphere)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("sweep/triangle_pixels", TriangleSizes)
      ->ArgName("px")
      ->Arg(4)
      ->Arg(16)
      ->Arg(64)
      ->Arg(256)
      ->Arg(1024)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("sweep/distinct_vertices", TriangleSizesDistinct)
      ->ArgName("px")
      ->Arg(4)
      ->Arg(16)
      ->Arg(64)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
}

}  // namespace
}  // namespace perf

// Takes --size=WxH (or --size=N for N x N) and --threads=N out of the arguments.
bool ReadShapeArguments(int& argc, char** argv, perf::RigShape& shape) {
  int kept = 1;
  for (int k = 1; k < argc; ++k) {
    const std::string argument = argv[k];
    if (argument.rfind("--size=", 0) == 0) {
      const std::string value = argument.substr(7);
      const std::size_t by = value.find('x');
      shape.width = std::atoi(value.c_str());
      shape.height = by == std::string::npos ? shape.width : std::atoi(value.c_str() + by + 1);
      if (shape.width <= 0 || shape.height <= 0) return false;
    } else if (argument.rfind("--threads=", 0) == 0) {
      shape.threads = std::atoi(argument.c_str() + 10);
      if (shape.threads <= 0) return false;
    } else {
      argv[kept++] = argv[k];
    }
  }
  argc = kept;
  return true;
}

int main(int argc, char** argv) {
  if (!ReadShapeArguments(argc, argv, perf::Shape())) {
    std::fprintf(stderr,
                 "usage: frame_bench [--size=WxH|--size=N] [--threads=N] [benchmark flags]\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  perf::RegisterFrameBenchmarks();
  perf::FrameSummary reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  benchmark::Shutdown();
  return 0;
}
