// Every runtime call the program depends on, failed in turn while the real message loop runs a
// whole session: activation, frames, minimise, restore, Escape. The user must see the failing
// step's box, then one "Render" box for each later attempt to draw; no frame may follow a
// failure, the window must stay open until Escape, and every reference must come back once.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/app/app_fixture.h"
#include "tests/robustness/program_script.h"

namespace {

using vcl::WindowEventKind;

constexpr const char* kFailText = "An undetermined error occurred inside the Direct3D subsystem.";
constexpr const char* kLostText =
    "The device is lost and cannot be restored at the current time, so rendering is not "
    "possible.";
constexpr const char* kInvalidCallText =
    "The method call is invalid. For example, a method's parameter may have an invalid value.";
constexpr const char* kInternalText = "Internal driver error.";

struct ExpectedBox {
  const char* caption;
  const char* text;
};

struct FaultCase {
  const char* name;
  const char* call;  // scripted call made to fail; nullptr for none
  HRESULT code;
  int goodCalls;      // calls of that name that succeed first
  bool noEntryPoint;  // "D3d8.dll" loads but does not export Direct3DCreate8
  std::vector<ExpectedBox> boxes;
  int presents;  // Present calls over the whole session
};

std::ostream& operator<<(std::ostream& out, const FaultCase& c) {
  return out << c.name;
}

// Activation, frames on turns 1-5, minimised on 6-9, restored at 10 with frames on turns 10-15
// (10 frames when nothing fails), Escape at 16.
std::vector<robustness::ScriptedEvent> Session() {
  return {
      {0, WindowEventKind::Shown},
      {0, WindowEventKind::FocusGained},
      {6, WindowEventKind::Minimized},
      {10, WindowEventKind::Restored},
      {16, WindowEventKind::KeyDown, VK_ESCAPE},
  };
}

// Set-up failures: the step's box while the window is made, then a "Render" box at activation
// and one more after the restore, since the objects are never made again.
std::vector<ExpectedBox> SetupBoxes(const char* step, const char* text) {
  return {{step, text}, {"Render", kFailText}, {"Render", kFailText}};
}

const FaultCase kCases[] = {
    {"NothingFails", nullptr, S_OK, 0, false, {}, 10},
    {"LibraryWithoutEntryPoint", nullptr, S_OK, 0, true, SetupBoxes("InitD3D", kFailText), 0},
    {"Direct3DCreate8ReturnsNothing", "Direct3DCreate8", E_FAIL, 0, false,
     SetupBoxes("InitD3D", kFailText), 0},
    {"GetAdapterDisplayMode", "GetAdapterDisplayMode", D3DERR_NOTAVAILABLE, 0, false,
     SetupBoxes("InitD3D", "This device does not support the queried technique."), 0},
    {"CreateDevice", "CreateDevice", D3DERR_OUTOFVIDEOMEMORY, 0, false,
     SetupBoxes("InitD3D",
                "Direct3D does not have enough display memory to perform the operation."),
     0},
    {"CreateVertexBuffer", "CreateVertexBuffer", E_OUTOFMEMORY, 0, false,
     SetupBoxes("InitVertex",
                "Direct3D could not allocate sufficient memory to complete the call."),
     0},
    {"SetStreamSource", "SetStreamSource", D3DERR_INVALIDCALL, 0, false,
     SetupBoxes("InitVertex", kInvalidCallText), 0},
    {"SetVertexShaderWithUnlistedCode", "SetVertexShader", E_NOTIMPL, 0, false,
     SetupBoxes("InitVertex", "Unrecognized Error"), 0},
    {"Lock", "Lock", D3DERR_DRIVERINTERNALERROR, 0, false, SetupBoxes("InitVertex", kInternalText),
     0},
    {"Unlock", "Unlock", D3DERR_INVALIDCALL, 0, false, SetupBoxes("InitVertex", kInvalidCallText),
     0},
    {"ClearOnFirstFrame",
     "Clear",
     E_INVALIDARG,
     0,
     false,
     {{"Render", "An invalid parameter was passed to the returning function"},
      {"Render", kFailText}},
     0},
    {"ClearOnThirdFrame",
     "Clear",
     D3DERR_DRIVERINTERNALERROR,
     2,
     false,
     {{"Render", kInternalText}, {"Render", kFailText}},
     2},
    {"BeginScene",
     "BeginScene",
     D3DERR_INVALIDCALL,
     0,
     false,
     {{"Render", kInvalidCallText}, {"Render", kFailText}},
     0},
    {"EndSceneOnFifthFrame",
     "EndScene",
     D3DERR_CONFLICTINGRENDERSTATE,
     4,
     false,
     {{"Render", "The currently set render states cannot be used together."},
      {"Render", kFailText}},
     4},
    {"PresentOnFirstFrame",
     "Present",
     D3DERR_INVALIDDEVICE,
     0,
     false,
     {{"Render", "The requested device type is not valid."}, {"Render", kFailText}},
     1},
    {"DeviceLostBeforeMinimise",
     "Present",
     D3DERR_DEVICELOST,
     3,
     false,
     {{"Render", kLostText}, {"Render", kFailText}},
     4},
    // Lost after the restore: nothing turns rendering on again, so one box only.
    {"DeviceLostAfterRestore", "Present", D3DERR_DEVICELOST, 7, false, {{"Render", kLostText}}, 8},
    // A success code other than S_OK is no failure.
    {"PresentReturnsPositiveCode", "Present", 1, 0, false, {}, 10},
};

class FaultInjection : public AppFixture, public ::testing::WithParamInterface<FaultCase> {
 protected:
  void InstallLibrary(bool withEntryPoint) {
    std::map<std::string, FARPROC> exports;
    if (withEntryPoint)
      exports["Direct3DCreate8"] = reinterpret_cast<FARPROC>(&scripted::Runtime::Create);
    services.AddLibrary("D3d8.dll", std::move(exports));
    LoadDirect3DRuntime();
  }

  // The object kinds in the order their Release calls were logged.
  std::vector<std::string> Releases() const {
    std::vector<std::string> kinds;
    for (const std::string& entry : runtime.log) {
      const std::size_t dot = entry.find(".Release");
      if (dot != std::string::npos) kinds.push_back(entry.substr(0, dot));
    }
    return kinds;
  }
};

TEST_P(FaultInjection, ReportsEveryFailureDrawsNothingAfterAndReleasesOnce) {
  const FaultCase& c = GetParam();
  if (c.call != nullptr) runtime.FailOn(c.call, c.code, c.goodCalls);
  InstallLibrary(!c.noEntryPoint);
  services.step = 1;

  // Whatever is logged after the first report would be drawing on a released device.
  std::size_t logAtFirstBox = 0;
  services.OnMessageBox = [&](const win32::FakeServices::Box&) {
    if (services.boxes.size() == 1) logAtFirstBox = runtime.log.size();
    EXPECT_FALSE(application->Terminated()) << "a box after the window closed";
    EXPECT_EQ(runtime.Live(), 0) << "a box shown while objects are still held";
  };

  CreateWindow();
  robustness::ProgramScript script(*backend, Session());
  application->Run();

  ASSERT_EQ(services.boxes.size(), c.boxes.size());
  for (std::size_t i = 0; i < c.boxes.size(); ++i) {
    EXPECT_EQ(services.boxes[i].caption, c.boxes[i].caption) << "box " << i;
    EXPECT_EQ(services.boxes[i].text, c.boxes[i].text) << "box " << i;
  }
  if (!c.boxes.empty()) {
    EXPECT_EQ(runtime.log.size(), logAtFirstBox) << "calls after a failure";
  }
  EXPECT_EQ(runtime.Count("Present"), c.presents);

  EXPECT_TRUE(script.Finished()) << "the window closed before Escape";
  EXPECT_TRUE(backend->Destroyed());
  EXPECT_EQ(runtime.Live(), 0);
  EXPECT_EQ(runtime.overReleases, 0);
  // Each kind given back at most once, buffer before device before root object.
  const std::vector<std::string> order = {"VertexBuffer", "Device", "Direct3D"};
  std::vector<std::string> released = Releases();
  std::vector<std::string> expected;
  std::copy_if(order.begin(), order.end(), std::back_inserter(expected),
               [&](const std::string& kind) {
                 return std::find(released.begin(), released.end(), kind) != released.end();
               });
  EXPECT_EQ(released, expected);
}

std::string CaseName(const ::testing::TestParamInfo<FaultCase>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(EveryCall, FaultInjection, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
