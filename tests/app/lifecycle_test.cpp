/*
 * Drives the window's set-up, drawing and release operations one at a time and compares the calls
 * they make with the scripted runtime's log. InitD3D makes the root and the device, InitVertex
 * adds the vertex buffer, Render draws one frame and ReleaseObjects gives everything back. Where
 * the set-up calls would get in the way, the log is cleared before the operation under test. Tests
 * with a runtime for each case make it current by constructing it and restore the fixture's at the
 * end.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/app_fixture.h"

namespace {

class Lifecycle : public AppFixture {
 protected:
  Lifecycle() { InstallRuntime(); }
  // The window without its set-up sequence, so each operation can be driven alone.
  TfrmD3D& BareWindow() {
    // The application owns the window, but CreateForm is bypassed, so frmD3D is set here: the
    // fixture's teardown releases the Direct3D objects through it.
    frmD3D = new TfrmD3D(application.get());
    return *frmD3D;
  }
};

TEST_F(Lifecycle, InitD3DCreatesAWindowedDeviceWithDepth) {
  TfrmD3D& window = BareWindow();
  ASSERT_EQ(window.InitD3D(), S_OK);
  EXPECT_EQ(runtime.log,
            (std::vector<std::string>{"Direct3DCreate8(120)", "GetAdapterDisplayMode(0)",
                                      "CreateDevice(0,1,1,32)"}));
  const D3DPRESENT_PARAMETERS& p = runtime.presentParameters;
  EXPECT_EQ(p.Windowed, TRUE);
  EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(p.EnableAutoDepthStencil, TRUE);
  EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D16);
  // Zero sizes make a windowed device take the client area's size, and a null hDeviceWindow makes
  // it present to the focus window.
  EXPECT_EQ(p.BackBufferWidth, 0u);
  EXPECT_EQ(p.BackBufferHeight, 0u);
  EXPECT_EQ(p.BackBufferCount, 0u);
  EXPECT_EQ(p.hDeviceWindow, nullptr);
  EXPECT_EQ(p.Flags, 0u);
  EXPECT_EQ(runtime.focusWindow, backend->Handle());
  EXPECT_NE(window.Device, nullptr);
}

struct InitFailure {
  const char* call;
  HRESULT code;
  HRESULT expected;
};

TEST_F(Lifecycle, InitD3DReturnsTheFirstFailure) {
  // Direct3DCreate8 returns a pointer and no HRESULT, so InitD3D has to supply E_FAIL itself; the
  // other rows expect the failing call's own code unchanged.
  const InitFailure cases[] = {
      {"Direct3DCreate8", E_FAIL, E_FAIL},  // nothing returned
      {"GetAdapterDisplayMode", D3DERR_INVALIDCALL, D3DERR_INVALIDCALL},
      {"CreateDevice", D3DERR_NOTAVAILABLE, D3DERR_NOTAVAILABLE},
      {"CreateDevice", E_OUTOFMEMORY, E_OUTOFMEMORY},
  };
  for (const InitFailure& c : cases) {
    scripted::Runtime local;
    local.FailOn(c.call, c.code);
    TfrmD3D window(nullptr);
    EXPECT_EQ(window.InitD3D(), c.expected) << c.call;
    EXPECT_EQ(window.Device, nullptr) << c.call;
    EXPECT_EQ(local.Count("CreateDevice"), std::string(c.call) == "CreateDevice" ? 1 : 0);
    // When CreateDevice fails the root already exists, so ReleaseObjects must cope with a window
    // that holds only part of its objects.
    window.ReleaseObjects();
    EXPECT_EQ(local.Live(), 0) << c.call;
  }
  scripted::Runtime::current = &runtime;
}

// A set-up step run again drops what the window still holds, in its order, before making
// anything new; each object is released once and the window then holds one of each again.
struct DropCase {
  const char* name;
  bool holdBuffer;                 // InitVertex ran before the step
  HRESULT (TfrmD3D::*step)();      // the step run again
  const char* firstNewCall;        // the step's first call after the drops
  std::vector<std::string> drops;  // the releases before it, in order
  int liveAfter;                   // objects held by the window afterwards
};

TEST_F(Lifecycle, SetupStepsDropObjectsStillHeldInOrder) {
  // InitD3D drops the device before the vertex buffer, whereas ReleaseObjects starts with the
  // buffer. It makes no new buffer, so two objects remain; rerunning InitVertex keeps the root and
  // device and ends with three.
  const DropCase cases[] = {
      {"InitD3D, root and device held",
       false,
       &TfrmD3D::InitD3D,
       "Direct3DCreate8(120)",
       {"Device.Release", "Direct3D.Release"},
       2},
      {"InitD3D, root, device and vertex buffer held",
       true,
       &TfrmD3D::InitD3D,
       "Direct3DCreate8(120)",
       {"Device.Release", "VertexBuffer.Release", "Direct3D.Release"},
       2},
      {"InitVertex, vertex buffer held",
       true,
       &TfrmD3D::InitVertex,
       "CreateVertexBuffer(89568,0,18,0)",
       {"VertexBuffer.Release"},
       3},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.name);
    scripted::Runtime local;
    TfrmD3D window(nullptr);
    ASSERT_EQ(window.InitD3D(), S_OK);
    if (c.holdBuffer) {
      ASSERT_EQ(window.InitVertex(), S_OK);
    }
    local.ClearLog();
    ASSERT_EQ((window.*c.step)(), S_OK);
    // Everything logged before the first new call must be exactly the expected releases, so an
    // object dropped too late, or some other early call, fails the comparison.
    const auto made = std::find(local.log.begin(), local.log.end(), c.firstNewCall);
    ASSERT_NE(made, local.log.end());
    EXPECT_EQ(std::vector<std::string>(local.log.begin(), made), c.drops);
    EXPECT_EQ(local.Live(), c.liveAfter);
    EXPECT_EQ(local.overReleases, 0);
    window.ReleaseObjects();
    EXPECT_EQ(local.Live(), 0);
  }
  scripted::Runtime::current = &runtime;
}

TEST_F(Lifecycle, RenderClearsSetsStatesAndPresents) {
  TfrmD3D& window = BareWindow();
  ASSERT_EQ(window.InitD3D(), S_OK);
  runtime.ClearLog();
  EXPECT_EQ(window.Render(), S_OK);
  // The log prints Direct3D's enum values as numbers: state 22 is culling, 7 the depth test, 139
  // the ambient colour, 137 lighting and 143 the normalising of normals. Clear's flags 3 are
  // target plus depth buffer, 1 + 2, and its colour 16777215 is 0xFFFFFF.
  const std::vector<std::string> frame = {
      "Clear(0,3,16777215,1,0)",     "BeginScene",
      "SetRenderState(22,3)",        "SetRenderState(7,1)",
      "SetRenderState(139,2105376)", "SetRenderState(137,1)",
      "SetRenderState(143,1)",
  };
  // Seven opening calls plus EndScene and Present make at least nine entries, which keeps the
  // iterator and the index below in range. What is drawn between them is left open.
  ASSERT_GE(runtime.log.size(), frame.size() + 2);
  EXPECT_EQ(std::vector<std::string>(runtime.log.begin(), runtime.log.begin() + 7), frame);
  EXPECT_EQ(runtime.log[runtime.log.size() - 2], "EndScene");
  EXPECT_EQ(runtime.log.back(), "Present(0,0,0,0)");
}

struct RenderFailure {
  const char* call;
  HRESULT code;
  const char* lastCall;  // nothing after it was called
};

TEST_F(Lifecycle, RenderStopsAtItsFirstFailure) {
  const RenderFailure cases[] = {
      {"Clear", D3DERR_INVALIDCALL, "Clear(0,3,16777215,1,0)"},
      {"BeginScene", D3DERR_INVALIDCALL, "BeginScene"},
      {"EndScene", D3DERR_INVALIDCALL, "EndScene"},
      {"Present", D3DERR_DEVICELOST, "Present(0,0,0,0)"},
  };
  TfrmD3D& window = BareWindow();
  ASSERT_EQ(window.InitD3D(), S_OK);
  for (const RenderFailure& c : cases) {
    // Skips no call and fails just once, so the same window and device can serve the next row.
    runtime.FailOn(c.call, c.code, 0, 1);
    runtime.ClearLog();
    EXPECT_EQ(window.Render(), c.code) << c.call;
    // The runtime logs a failing call too, so the call that failed is itself the last entry.
    EXPECT_EQ(runtime.log.back(), c.lastCall);
    if (std::string(c.call) == "Clear") {
      EXPECT_EQ(runtime.Count("BeginScene"), 0);
    }
    if (std::string(c.call) == "EndScene") {
      EXPECT_EQ(runtime.Count("Present"), 0);
    }
  }
}

TEST_F(Lifecycle, DrawFailuresAreIgnoredSoTheSceneIsAlwaysEnded) {
  TfrmD3D& window = BareWindow();
  ASSERT_EQ(window.InitD3D(), S_OK);
  runtime.FailOn("SetRenderState", D3DERR_INVALIDCALL);
  runtime.FailOn("DrawPrimitive", D3DERR_INVALIDCALL);
  EXPECT_EQ(window.Render(), S_OK);
  EXPECT_EQ(runtime.Count("EndScene"), 1);
}

// Calls that only set state or draw have their results ignored, in SetupScene and in every
// frame: one of them failing every time changes nothing the program does, call for call, and
// shows no box.
TEST_F(Lifecycle, ResultsOfStateAndDrawCallsAreIgnored) {
  const char* const calls[] = {"SetTransform", "SetMaterial",    "SetLight",
                               "LightEnable",  "SetRenderState", "DrawPrimitive"};
  const auto setUpAndDrawTwice = [](scripted::Runtime& local) {
    TfrmD3D window(nullptr);
    window.FormCreate(&window);
    EXPECT_EQ(window.Render(), S_OK);
    EXPECT_EQ(window.Render(), S_OK);
    window.ReleaseObjects();
    EXPECT_EQ(local.Live(), 0);
    // Returned by value, since the unfailed log is compared after the runtime that recorded it has
    // been destroyed.
    return local.log;
  };
  std::vector<std::string> unfailed;
  {
    scripted::Runtime local;
    unfailed = setUpAndDrawTwice(local);
  }
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    scripted::Runtime local;
    local.FailOn(call, D3DERR_INVALIDCALL);
    services.boxes.clear();
    EXPECT_EQ(setUpAndDrawTwice(local), unfailed);
    // Guards against a name that is never called, with which the comparison above would pass
    // without testing anything.
    EXPECT_GT(local.Count(call), 0);
    EXPECT_TRUE(services.boxes.empty());
  }
  scripted::Runtime::current = &runtime;
}

TEST_F(Lifecycle, RenderWithoutDeviceFailsUntouched) {
  TfrmD3D& window = BareWindow();
  // With no device there is no call whose code could be passed on, so Render supplies E_FAIL
  // itself.
  EXPECT_EQ(window.Render(), E_FAIL);
  EXPECT_TRUE(runtime.log.empty());
}

TEST_F(Lifecycle, ReleaseObjectsReleasesEachOnceInOrder) {
  TfrmD3D& window = BareWindow();
  ASSERT_EQ(window.InitD3D(), S_OK);
  ASSERT_EQ(window.InitVertex(), S_OK);
  runtime.ClearLog();
  window.ReleaseObjects();
  std::vector<std::string> releases;
  for (const std::string& call : runtime.log)
    if (call.find(".Release") != std::string::npos) releases.push_back(call);
  EXPECT_EQ(releases, (std::vector<std::string>{"VertexBuffer.Release", "Device.Release",
                                                "Direct3D.Release"}));
  EXPECT_EQ(window.Direct3D, nullptr);
  EXPECT_EQ(window.Device, nullptr);
  EXPECT_EQ(window.VertexBuffer, nullptr);

  runtime.ClearLog();
  window.ReleaseObjects();  // nothing left: harmless
  EXPECT_TRUE(runtime.log.empty());
  EXPECT_EQ(runtime.Live(), 0);
  EXPECT_EQ(runtime.overReleases, 0);
}

}  // namespace
