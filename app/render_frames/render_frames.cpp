// The headless renderer: the program's own set-up sequence and Render, unchanged, through the
// runtime library the program's loading rule finds, into a window in memory. Needs no display.
#include <chrono>
#include <cstdio>
#include <memory>

#include "app/Unit1.h"
#include "app/render_frames/command_line.h"
#include "app/render_frames/headless.h"
#include "app/render_frames/png_file.h"
#include "device/d3d8_runtime.h"

namespace {

// Exit status for a rejected command line, distinct from a run that failed.
constexpr int kUsageError = 2;
constexpr int kFailure = 1;

// Lifetimes matter here: the services outlive everything else, so loading and error boxes go
// through them, and the inner block destroys the application before the runtime library is
// unloaded, since releasing device objects calls into that library.
int Render(const render_frames::Options& options) {
  render_frames::HeadlessServices services;
  if (!LoadDirect3DRuntime()) {
    std::fprintf(stderr, "render_frames: %s", Direct3DRuntimeLoadError().c_str());
    UnloadDirect3DRuntime();
    return kFailure;
  }
  // Starts as failure, so an early way out of the block needs no assignment of its own.
  int status = kFailure;
  {
    auto owned = std::make_unique<render_frames::MemoryBackend>(options.width, options.height);
    // Taken before the move empties the pointer; the screenshot is later read through it.
    render_frames::MemoryBackend& backend = *owned;
    vcl::TApplication application(std::move(owned));
    application.Initialize();
    application.CreateForm(frmD3D);
    // A failed set-up step has already been reported, as the program reports it.
    if (!services.BoxShown() && frmD3D->Device != nullptr && frmD3D->VertexBuffer != nullptr) {
      HRESULT result = S_OK;
      const auto start = std::chrono::steady_clock::now();
      for (int frame = 0; frame < options.frames && SUCCEEDED(result); ++frame) {
        // The first frame uses the starting angle, so three frames are drawn at 0, 0.05 and 0.10
        // rad, and the screenshot shows the last of these.
        if (frame > 0) OrbitAngle = AdvanceOrbitAngle(OrbitAngle);
        result = frmD3D->Render();
      }
      // Measured before any printing or PNG writing, so the rate covers only the frame loop.
      const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
      if (FAILED(result)) {
        // This reaches standard error through the installed services; status stays at failure.
        frmD3D->ShowError("Render", result);
      } else {
        std::printf("%d frame%s of %dx%d in %.3f s: %.2f frames per second\n", options.frames,
                    options.frames == 1 ? "" : "s", options.width, options.height, elapsed.count(),
                    elapsed.count() > 0 ? options.frames / elapsed.count() : 0.0);
        status = 0;
        if (options.screenshot) {
          const MemoryWindow& window = backend.Window();
          const std::string error = render_frames::WritePng(
              *options.screenshot, window.Frame(), window.FrameWidth(), window.FrameHeight());
          if (!error.empty()) {
            std::fprintf(stderr, "render_frames: the screenshot was not written: %s\n",
                         error.c_str());
            // The frames were drawn and the rate printed, but a missing screenshot still fails the
            // run.
            status = kFailure;
          }
        }
      }
    } else if (!services.BoxShown()) {
      // Without a box nothing has been printed yet, so this keeps the failure from being silent.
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
