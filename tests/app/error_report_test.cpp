/*
 * Checks how a failed Direct3D call becomes text and a message box, and what state the program is
 * left in. The first test maps codes straight through ResultText; the others build a window over
 * the fixture's fake services, provoke a failure and read the recorded boxes. The order they hold
 * the program to is that rendering stops, the objects are released, and only then the box shows. A
 * test that brings runtimes of its own must make the fixture's current again at the end.
 */
#include <algorithm>
#include <string>

#include "tests/app/app_fixture.h"

namespace {

struct TextCase {
  HRESULT code;
  const char* text;
};

// Lookup is by exact value, not by range or sign: 0x88760820 lies between two listed codes and 1
// is a success code, yet both give the fallback text.
TEST(ResultText, EveryCodeOfTheTableAndNothingElse) {
  // The codes are cast from unsigned hex because a value above 0x7FFFFFFF does not fit a signed
  // HRESULT and would be a narrowing error inside the braces.
  const TextCase cases[] = {
      {0, "No error occurred."},
      {static_cast<HRESULT>(0x80004005u),
       "An undetermined error occurred inside the Direct3D subsystem."},
      {static_cast<HRESULT>(0x8007000Eu),
       "Direct3D could not allocate sufficient memory to complete the call."},
      {static_cast<HRESULT>(0x80070057u),
       "An invalid parameter was passed to the returning function"},
      {static_cast<HRESULT>(0x8876017Cu),
       "Direct3D does not have enough display memory to perform the operation."},
      {static_cast<HRESULT>(0x88760818u), "The pixel format of the texture surface is not valid."},
      {static_cast<HRESULT>(0x88760819u),
       "The device does not support a specified texture-blending operation for color values."},
      {static_cast<HRESULT>(0x8876081Au),
       "The device does not support a specified texture-blending argument for color values."},
      {static_cast<HRESULT>(0x8876081Bu),
       "The device does not support a specified texture-blending operation for the alpha "
       "channel."},
      {static_cast<HRESULT>(0x8876081Cu),
       "The device does not support a specified texture-blending argument for the alpha "
       "channel."},
      {static_cast<HRESULT>(0x8876081Du),
       "The application is requesting more texture-filtering operations than the device"},
      {static_cast<HRESULT>(0x8876081Eu), "The current texture filters cannot be used together."},
      {static_cast<HRESULT>(0x8876081Fu),
       "The device does not support the specified texture factor value."},
      {static_cast<HRESULT>(0x88760821u),
       "The currently set render states cannot be used together."},
      {static_cast<HRESULT>(0x88760822u),
       "The device does not support the specified texture filter."},
      {static_cast<HRESULT>(0x88760826u),
       "The current textures cannot be used simultaneously. This generally occurs when a "
       "multitexture device requires that all palletized textures simultaneously enabled also "
       "share the same palette."},
      {static_cast<HRESULT>(0x88760827u), "Internal driver error."},
      {static_cast<HRESULT>(0x88760866u), "The requested item was not found."},
      {static_cast<HRESULT>(0x88760867u),
       "There is more data available than the specified buffer size can hold."},
      {static_cast<HRESULT>(0x88760868u),
       "The device is lost and cannot be restored at the current time, so rendering is not "
       "possible."},
      {static_cast<HRESULT>(0x88760869u), "The device cannot be reset."},
      {static_cast<HRESULT>(0x8876086Au), "This device does not support the queried technique."},
      {static_cast<HRESULT>(0x8876086Bu), "The requested device type is not valid."},
      {static_cast<HRESULT>(0x8876086Cu),
       "The method call is invalid. For example, a method's parameter may have an invalid "
       "value."},
      // Not in the table: other failures, neighbours of listed codes, successes other than 0.
      {static_cast<HRESULT>(0x80004001u), "Unrecognized Error"},
      {static_cast<HRESULT>(0x8876086Du), "Unrecognized Error"},
      {static_cast<HRESULT>(0x88760820u), "Unrecognized Error"},
      {1, "Unrecognized Error"},
      {0x7FFFFFFF, "Unrecognized Error"},
  };
  for (const TextCase& c : cases)
    EXPECT_STREQ(ResultText(c.code), c.text) << std::hex << static_cast<DWORD>(c.code);
}

class ErrorReport : public AppFixture {};

TEST_F(ErrorReport, ShowErrorStopsRenderingReleasesAndShowsOneBox) {
  InstallRuntime();
  TfrmD3D& window = CreateWindow();
  // Creating the window leaves Rendering false until activation, so it is set by hand to give the
  // later check something to detect.
  window.Rendering = true;
  window.ShowError("Render", E_FAIL);
  EXPECT_FALSE(window.Rendering);
  EXPECT_EQ(window.Device, nullptr);
  EXPECT_EQ(window.Direct3D, nullptr);
  // A finished set-up holds the root, the device and the vertex buffer. The two null pointers
  // above say nothing of the buffer; a live count of zero does.
  EXPECT_EQ(runtime.Live(), 0);
  ASSERT_EQ(services.boxes.size(), 1u);
  EXPECT_EQ(services.boxes[0].caption, "Render");
  EXPECT_EQ(services.boxes[0].text,
            "An undetermined error occurred inside the Direct3D subsystem.");
  EXPECT_EQ(services.boxes[0].type, MB_OK);
  EXPECT_EQ(services.boxes[0].owner, backend->Handle());
}

TEST_F(ErrorReport, ReleasesBeforeTheBoxShows) {
  InstallRuntime();
  TfrmD3D& window = CreateWindow();
  // Starts at -1, which is no object count, so a box that never shows fails the test instead of
  // passing as zero.
  int liveWhileShowing = -1;
  // The hook runs while the box is up, the one moment when the order can be seen; once ShowError
  // returns, both the release and the box are over.
  services.OnMessageBox = [&](const win32::FakeServices::Box&) {
    liveWhileShowing = runtime.Live();
  };
  window.ShowError("Render", D3DERR_DEVICELOST);
  EXPECT_EQ(liveWhileShowing, 0);
}

// Each set-up step that fails is reported under its own caption and ends the sequence.
struct SetupFailure {
  const char* call;
  HRESULT code;
  const char* caption;
};

TEST_F(ErrorReport, FailedSetupStepIsReportedOnceAndEndsTheSequence) {
  // The caption names the set-up step and not the Direct3D call, so five different calls share
  // InitVertex.
  const SetupFailure cases[] = {
      {"GetAdapterDisplayMode", D3DERR_NOTAVAILABLE, "InitD3D"},
      {"CreateDevice", D3DERR_INVALIDCALL, "InitD3D"},
      {"CreateVertexBuffer", E_OUTOFMEMORY, "InitVertex"},
      {"SetStreamSource", D3DERR_INVALIDCALL, "InitVertex"},
      {"SetVertexShader", D3DERR_INVALIDCALL, "InitVertex"},
      {"Lock", D3DERR_INVALIDCALL, "InitVertex"},
      {"Unlock", D3DERR_INVALIDCALL, "InitVertex"},
  };
  InstallRuntime();
  for (const SetupFailure& c : cases) {
    // A fresh runtime for each row takes the calls in place of the fixture's, so neither counts
    // nor scripted failures carry over. It is declared before the window and therefore outlives
    // it.
    scripted::Runtime local;
    local.FailOn(c.call, c.code);
    services.boxes.clear();
    TfrmD3D window(nullptr);
    window.FormCreate(&window);
    ASSERT_EQ(services.boxes.size(), 1u) << c.call;
    EXPECT_EQ(services.boxes[0].caption, c.caption) << c.call;
    EXPECT_EQ(services.boxes[0].text, ResultText(c.code)) << c.call;
    EXPECT_EQ(local.Count("SetTransform"), 0) << c.call;  // the scene was never set up
    // Nothing is written through the pointer of a failed Lock, nor is the buffer unlocked.
    if (std::string(c.call) == "Lock") {
      EXPECT_EQ(local.failedLockMemory.size(), 89568u);
      // Every byte must still hold the fill value; a single vertex written through the pointer
      // would lower the count.
      EXPECT_EQ(std::count(local.failedLockMemory.begin(), local.failedLockMemory.end(), 0xCD),
                89568);
      EXPECT_EQ(local.Count("Unlock"), 0);
    }
    EXPECT_EQ(local.Live(), 0) << c.call;
    EXPECT_EQ(local.overReleases, 0) << c.call;
  }
  // The last row's runtime is gone, so the fixture's becomes the current one again before
  // teardown.
  scripted::Runtime::current = &runtime;
}

// Without the runtime library the window still opens: one box while it is created, one more
// once it is shown and activated, then it idles until closed.
TEST_F(ErrorReport, MissingRuntimeGivesTwoBoxesAndTheWindowStaysOpen) {
  LoadDirect3DRuntime();  // nothing named "D3d8.dll" can be loaded
  CreateWindow();
  ASSERT_EQ(services.boxes.size(), 1u);
  EXPECT_EQ(services.boxes[0].caption, "InitD3D");

  int emptyTurns = 0;
  // Only the first empty turn supplies an event. After that the queue stays empty, so a loop that
  // still believed it had frames to draw would spin instead of sleeping.
  backend->OnQueueEmpty = [&] {
    if (++emptyTurns == 1) backend->Push(vcl::WindowEventKind::Shown);
  };
  application->Run();
  ASSERT_EQ(services.boxes.size(), 2u);
  EXPECT_EQ(services.boxes[1].caption, "Render");
  for (const auto& box : services.boxes)
    EXPECT_EQ(box.text, "An undetermined error occurred inside the Direct3D subsystem.");
  EXPECT_TRUE(backend->Shown());
  EXPECT_EQ(backend->Waits(), 1);  // after the failed frame the loop slept until the next event
  EXPECT_EQ(runtime.created, 0);
}

TEST_F(ErrorReport, LibraryWithoutEntryPointTakesTheSamePath) {
  services.AddLibrary("D3d8.dll", {});
  EXPECT_FALSE(LoadDirect3DRuntime());
  // A missing entry point does not free the library: it stays loaded until UnloadDirect3DRuntime.
  // The fixture's teardown unloads once more, so a second call has to be harmless.
  EXPECT_EQ(services.LoadedCount(), 1);
  CreateWindow();
  ASSERT_EQ(services.boxes.size(), 1u);
  EXPECT_EQ(services.boxes[0].caption, "InitD3D");
  EXPECT_EQ(services.boxes[0].text, ResultText(E_FAIL));
  UnloadDirect3DRuntime();
  EXPECT_EQ(services.LoadedCount(), 0);
}

}  // namespace
