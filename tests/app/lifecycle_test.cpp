#include <string>
#include <vector>

#include "tests/app/app_fixture.h"

namespace {

class Lifecycle : public AppFixture {
 protected:
  Lifecycle() { InstallRuntime(); }
  // The window without its set-up sequence, so each operation can be driven alone.
  TfrmD3D& BareWindow() {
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
    window.ReleaseObjects();
    EXPECT_EQ(local.Live(), 0) << c.call;
  }
  scripted::Runtime::current = &runtime;
}

TEST_F(Lifecycle, InitD3DDropsObjectsStillHeld) {
  TfrmD3D& window = BareWindow();
  ASSERT_EQ(window.InitD3D(), S_OK);
  ASSERT_EQ(window.InitD3D(), S_OK);
  EXPECT_EQ(runtime.Live(), 2);  // one root object and one device
  window.ReleaseObjects();
  EXPECT_EQ(runtime.Live(), 0);
  EXPECT_EQ(runtime.overReleases, 0);
}

TEST_F(Lifecycle, RenderClearsSetsStatesAndPresents) {
  TfrmD3D& window = BareWindow();
  ASSERT_EQ(window.InitD3D(), S_OK);
  runtime.ClearLog();
  EXPECT_EQ(window.Render(), S_OK);
  const std::vector<std::string> frame = {
      "Clear(0,3,16777215,1,0)",     "BeginScene",
      "SetRenderState(22,3)",        "SetRenderState(7,1)",
      "SetRenderState(139,2105376)", "SetRenderState(137,1)",
      "SetRenderState(143,1)",
  };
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
    runtime.FailOn(c.call, c.code, 0, 1);
    runtime.ClearLog();
    EXPECT_EQ(window.Render(), c.code) << c.call;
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

TEST_F(Lifecycle, RenderWithoutDeviceFailsUntouched) {
  TfrmD3D& window = BareWindow();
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
