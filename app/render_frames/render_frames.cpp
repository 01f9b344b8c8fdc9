// The headless renderer: the program's own set-up sequence and Render, unchanged, through the
// runtime library the program's loading rule finds, into a window in memory. Needs no display.
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Unit1.h"
#include "app/render_frames/command_line.h"
#include "app/render_frames/frame_times.h"
#include "app/render_frames/headless.h"
#include "app/render_frames/png_file.h"
#include "device/d3d8_runtime.h"
#include "platform/d3d8/parallel/thread_count.h"

namespace {

// Exit status for a rejected command line, distinct from a run that failed.
constexpr int kUsageError = 2;
constexpr int kFailure = 1;

using Clock = std::chrono::steady_clock;

// The count the runtime draws with, decided here so that the summary can name it, and handed
// to the runtime through its variable. A bad value in the variable is reported here, once;
// the runtime then reads the count decided.
int SettleThreadCount(const render_frames::Options& options) {
  int count = options.threads;
  if (count == 0) {
    const swd3d::ThreadChoice choice =
        swd3d::ChooseThreads(std::getenv(swd3d::kThreadCountVariable), swd3d::ProcessCores(),
                             static_cast<long>(options.width) * options.height);
    if (!choice.complaint.empty())
      std::fprintf(stderr, "render_frames: %s", choice.complaint.c_str());
    count = choice.count;
  }
  setenv(swd3d::kThreadCountVariable, std::to_string(count).c_str(), 1);
  return count;
}

struct Summary {
  std::uint64_t frames = 0;
  double seconds = 0;
  render_frames::FrameTimes times;
};

double Milliseconds(std::uint64_t nanoseconds) {
  return static_cast<double>(nanoseconds) / 1e6;
}

void PrintSummary(const render_frames::Options& options, int threads, const Summary& summary) {
  const double rate =
      summary.seconds > 0 ? static_cast<double>(summary.frames) / summary.seconds : 0.0;
  const double minimum = Milliseconds(summary.times.Minimum());
  const double median = Milliseconds(summary.times.Percentile(50));
  const double p99 = Milliseconds(summary.times.Percentile(99));
  if (options.json) {
    std::printf(
        "{\"frames\": %llu, \"width\": %d, \"height\": %d, \"threads\": %d, "
        "\"warm_up_frames\": %d, \"seconds\": %.6f, \"frames_per_second\": %.2f, "
        "\"frame_time_ms\": {\"minimum\": %.6f, \"median\": %.6f, \"p99\": %.6f}}\n",
        static_cast<unsigned long long>(summary.frames), options.width, options.height, threads,
        options.warmUpFrames, summary.seconds, rate, minimum, median, p99);
    return;
  }
  std::printf("%llu frame%s of %dx%d on %d thread%s in %.3f s: %.2f frames per second\n",
              static_cast<unsigned long long>(summary.frames), summary.frames == 1 ? "" : "s",
              options.width, options.height, threads, threads == 1 ? "" : "s", summary.seconds,
              rate);
  std::printf("frame time: minimum %.4f ms, median %.4f ms, 99th percentile %.4f ms\n", minimum,
              median, p99);
}

// The warm-up frames at the orbit's start, then the timed frames from there, each timed on its
// own. The warm-up leaves the orbit where it was, so the timed frames (and the screenshot) are
// the same whatever its length.
HRESULT RenderTimed(const render_frames::Options& options, Summary& summary) {
  HRESULT result = S_OK;
  for (int frame = 0; frame < options.warmUpFrames && SUCCEEDED(result); ++frame)
    result = frmD3D->Render();
  const Clock::time_point start = Clock::now();
  const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(options.seconds));
  Clock::time_point last = start;
  while (SUCCEEDED(result)) {
    if (summary.frames > 0) OrbitAngle = AdvanceOrbitAngle(OrbitAngle);
    result = frmD3D->Render();
    const Clock::time_point now = Clock::now();
    summary.times.Add(static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - last).count()));
    last = now;
    ++summary.frames;
    if (options.frames > 0 ? summary.frames >= static_cast<std::uint64_t>(options.frames)
                           : now >= deadline)
      break;
  }
  summary.seconds = std::chrono::duration<double>(last - start).count();
  return result;
}

int Render(const render_frames::Options& options) {
  const int threads = SettleThreadCount(options);
  render_frames::HeadlessServices services;
  if (!LoadDirect3DRuntime()) {
    std::fprintf(stderr, "render_frames: %s", Direct3DRuntimeLoadError().c_str());
    UnloadDirect3DRuntime();
    return kFailure;
  }
  int status = kFailure;
  {
    auto owned = std::make_unique<render_frames::MemoryBackend>(options.width, options.height);
    render_frames::MemoryBackend& backend = *owned;
    vcl::TApplication application(std::move(owned));
    application.Initialize();
    {
      // The device's drawing threads start with SIGINT and SIGTERM held, so those signals
      // always reach this thread, whose mask keeps them off the screenshot's temporary file
      // until the handlers that remove it are in place.
      sigset_t held, before;
      sigemptyset(&held);
      sigaddset(&held, SIGINT);
      sigaddset(&held, SIGTERM);
      pthread_sigmask(SIG_BLOCK, &held, &before);
      application.CreateForm(frmD3D);
      pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    // A failed set-up step has already been reported, as the program reports it.
    if (!services.BoxShown() && frmD3D->Device != nullptr && frmD3D->VertexBuffer != nullptr) {
      Summary summary;
      const HRESULT result = RenderTimed(options, summary);
      if (FAILED(result)) {
        frmD3D->ShowError("Render", result);
      } else {
        status = 0;
        if (options.screenshot) {
          const MemoryWindow& window = backend.Window();
          const std::string error = render_frames::WritePng(
              *options.screenshot, window.Frame(), window.FrameWidth(), window.FrameHeight());
          if (!error.empty()) {
            std::fprintf(stderr, "render_frames: the screenshot was not written: %s\n",
                         error.c_str());
            status = kFailure;
          }
        }
        PrintSummary(options, threads, summary);
      }
    } else if (!services.BoxShown()) {
      std::fputs("render_frames: the set-up sequence left no device or vertex buffer\n", stderr);
    }
  }
  UnloadDirect3DRuntime();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Skips the program name, which the parser does not expect.
  const render_frames::Parsed parsed = render_frames::ParseCommandLine(argc - 1, argv + 1);
  if (!parsed.options) {
    std::fprintf(stderr, "render_frames: %s\n\n%s", parsed.error.c_str(),
                 render_frames::Usage().c_str());
    // Usage goes to standard error here but to standard output for --help, which succeeds.
    return kUsageError;
  }
  switch (parsed.options->action) {
    case render_frames::Options::Action::Help:
      std::fputs(render_frames::Usage().c_str(), stdout);
      return 0;
    case render_frames::Options::Action::Version:
      std::printf("render_frames %s\n", LITROOM_VERSION);
      return 0;
    case render_frames::Options::Action::Render:
      break;
  }
  return Render(*parsed.options);
}
