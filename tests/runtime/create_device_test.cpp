// The root object: its display mode and which device requests it accepts, refuses and settles.
#include <cstring>

#include "runtime_fixture.h"

namespace runtime_test {
namespace {

// The arguments of one CreateDevice call. The defaults form a request that is accepted as it
// stands, so a case changes only what it is about. The two flags stand for pointers, letting a
// case ask for null without access to the fixture's window.
struct Request {
  UINT adapter = D3DADAPTER_DEFAULT;
  D3DDEVTYPE type = D3DDEVTYPE_HAL;
  bool focusWindow = true;
  DWORD flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  bool passParameters = true;
  D3DPRESENT_PARAMETERS parameters = ProgramParameters();
};

// One row of a test table. The change is a plain function pointer, so the lambdas in the tables
// cannot capture anything; all they can work on is the Request they are given.
struct RequestCase {
  const char* name;
  void (*change)(Request&);
};

class CreateDeviceTest : public RuntimeTest {
 protected:
  // Takes the request by reference because CreateDevice writes the settled size, format and buffer
  // count into its parameters, where the tests then read them.
  HRESULT Create(Request& request, IDirect3DDevice8** device) {
    return root->CreateDevice(request.adapter, request.type,
                              request.focusWindow ? &window : nullptr, request.flags,
                              request.passParameters ? &request.parameters : nullptr, device);
  }

  // Release returns the count that remains after it has undone the AddRef, so the pair reads the
  // count and leaves it as it was.
  ULONG RootReferences() {
    root->AddRef();
    return root->Release();
  }

  MemoryWindow window{8, 6};
};

TEST_F(CreateDeviceTest, AcceptsEveryRequestItCanHonour) {
  const RequestCase cases[] = {
      {"the program's request", [](Request&) {}},
      {"reference device", [](Request& r) { r.type = D3DDEVTYPE_REF; }},
      {"software device", [](Request& r) { r.type = D3DDEVTYPE_SW; }},
      {"hardware vertex processing",
       [](Request& r) { r.flags = D3DCREATE_HARDWARE_VERTEXPROCESSING; }},
      {"mixed vertex processing", [](Request& r) { r.flags = D3DCREATE_MIXED_VERTEXPROCESSING; }},
      {"extra behaviour flags",
       [](Request& r) { r.flags |= D3DCREATE_FPU_PRESERVE | D3DCREATE_MULTITHREADED; }},
      {"flip", [](Request& r) { r.parameters.SwapEffect = D3DSWAPEFFECT_FLIP; }},
      {"copy", [](Request& r) { r.parameters.SwapEffect = D3DSWAPEFFECT_COPY; }},
      {"copy with vsync", [](Request& r) { r.parameters.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC; }},
      {"copy with one buffer",
       [](Request& r) {
         r.parameters.SwapEffect = D3DSWAPEFFECT_COPY;
         // One is the limit for the copy effect; the refusal test below asks for two. The
         // program's own swap effect takes up to three.
         r.parameters.BackBufferCount = 1;
       }},
      {"three back buffers", [](Request& r) { r.parameters.BackBufferCount = 3; }},
      {"alpha back buffer", [](Request& r) { r.parameters.BackBufferFormat = D3DFMT_A8R8G8B8; }},
      {"desktop back buffer", [](Request& r) { r.parameters.BackBufferFormat = D3DFMT_UNKNOWN; }},
      {"lockable depth",
       [](Request& r) { r.parameters.AutoDepthStencilFormat = D3DFMT_D16_LOCKABLE; }},
      {"no depth, its format ignored",
       [](Request& r) {
         r.parameters.EnableAutoDepthStencil = FALSE;
         // This format is refused when a depth buffer is wanted, so success here shows that it is
         // not looked at when none is.
         r.parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
       }},
      {"explicit size",
       [](Request& r) {
         // Far larger than the 8 x 6 window: the back buffer is not bound by the client area.
         r.parameters.BackBufferWidth = 640;
         r.parameters.BackBufferHeight = 480;
       }},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, since a successful creation writes into the parameters and one
    // case's change must not reach the next.
    Request request;
    c.change(request);
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(Create(request, &device), S_OK);
    ASSERT_NE(device, nullptr);
    // A result of zero shows that the caller held the only reference and that the device is gone
    // before the next case.
    EXPECT_EQ(device->Release(), 0u);
  }
}

// A refusal must leave three things behind: a null device pointer, parameters identical byte for
// byte, and no extra reference on the root.
TEST_F(CreateDeviceTest, RefusesWhatItCannotHonourAndChangesNothing) {
  // In the flag cases the operator matters. Plain assignment drops the default software mode and
  // leaves no vertex processing mode, while |= adds a second one to it; both are refused, because
  // exactly one mode must be set.
  const RequestCase cases[] = {
      {"second adapter", [](Request& r) { r.adapter = 1; }},
      {"unknown device type", [](Request& r) { r.type = static_cast<D3DDEVTYPE>(4); }},
      {"no window at all", [](Request& r) { r.focusWindow = false; }},
      {"no parameters", [](Request& r) { r.passParameters = false; }},
      {"no vertex processing", [](Request& r) { r.flags = D3DCREATE_FPU_PRESERVE; }},
      {"two vertex processing modes",
       [](Request& r) { r.flags |= D3DCREATE_HARDWARE_VERTEXPROCESSING; }},
      {"full screen", [](Request& r) { r.parameters.Windowed = FALSE; }},
      {"full-screen refresh rate",
       [](Request& r) { r.parameters.FullScreen_RefreshRateInHz = 60; }},
      {"full-screen interval",
       [](Request& r) { r.parameters.FullScreen_PresentationInterval = 1; }},
      {"no swap effect",
       [](Request& r) { r.parameters.SwapEffect = static_cast<D3DSWAPEFFECT>(0); }},
      {"unknown swap effect",
       [](Request& r) { r.parameters.SwapEffect = static_cast<D3DSWAPEFFECT>(5); }},
      {"four back buffers", [](Request& r) { r.parameters.BackBufferCount = 4; }},
      {"copy with two buffers",
       [](Request& r) {
         r.parameters.SwapEffect = D3DSWAPEFFECT_COPY;
         r.parameters.BackBufferCount = 2;
       }},
      {"multisampling",
       [](Request& r) { r.parameters.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(2); }},
      {"16-bit back buffer", [](Request& r) { r.parameters.BackBufferFormat = D3DFMT_R5G6B5; }},
      {"depth format as back buffer",
       [](Request& r) { r.parameters.BackBufferFormat = D3DFMT_D16; }},
      {"24-bit depth", [](Request& r) { r.parameters.AutoDepthStencilFormat = D3DFMT_D24S8; }},
      {"32-bit depth", [](Request& r) { r.parameters.AutoDepthStencilFormat = D3DFMT_D32; }},
      {"depth without format",
       [](Request& r) { r.parameters.AutoDepthStencilFormat = D3DFMT_UNKNOWN; }},
      {"colour format as depth",
       [](Request& r) { r.parameters.AutoDepthStencilFormat = D3DFMT_X8R8G8B8; }},
      {"absurd width", [](Request& r) { r.parameters.BackBufferWidth = 0x80000000u; }},
      {"absurd height", [](Request& r) { r.parameters.BackBufferHeight = 0xFFFFFFFFu; }},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    Request request;
    c.change(request);
    // Copied after the case's change and before the call, so the comparison sees only what
    // CreateDevice itself wrote.
    const D3DPRESENT_PARAMETERS before = request.parameters;
    // Any non-null address will do, as it is never dereferenced. Starting from null would let a
    // refusal that forgets to write the pointer pass.
    auto* device = reinterpret_cast<IDirect3DDevice8*>(&window);  // must be overwritten
    EXPECT_EQ(Create(request, &device), D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(std::memcmp(&before, &request.parameters, sizeof before), 0);
    // The one reference is the fixture's. A higher count would mean that the refused device had
    // kept a hold on the root.
    EXPECT_EQ(RootReferences(), 1u);
  }
}

// The request itself is acceptable, so the null output pointer is the only reason left for
// refusing it.
TEST_F(CreateDeviceTest, NoPlaceForTheDeviceIsRefused) {
  Request request;
  EXPECT_EQ(Create(request, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(CreateDeviceTest, SettledBackBufferIsReportedInTheParameters) {
  struct Case {
    const char* name;
    // The numbers in each row are the window's client size, the requested size and the expected
    // size. In 8, 6, 20, 0, 20, 6 the width is taken as requested and the height comes from the
    // client area.
    int clientWidth, clientHeight;
    UINT requestedWidth, requestedHeight;
    int width, height;
  };
  // A zero side takes the client side; a client side of 0 (minimised) gives one pixel.
  const Case cases[] = {
      {"client area", 8, 6, 0, 0, 8, 6},
      {"requested size", 8, 6, 20, 10, 20, 10},
      {"requested width only", 8, 6, 20, 0, 20, 6},
      {"requested height only", 8, 6, 0, 3, 8, 3},
      {"no client area", 0, 0, 0, 0, 1, 1},
      {"no client width", 0, 5, 0, 0, 1, 5},
      {"requested size on no client area", 0, 0, 4, 2, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before Create, because the size is settled when the device is made and later
    // window changes do not alter it.
    window.Resize(c.clientWidth, c.clientHeight);
    Request request;
    request.parameters.BackBufferWidth = c.requestedWidth;
    request.parameters.BackBufferHeight = c.requestedHeight;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(Create(request, &device), S_OK);
    // The settled size has to agree in three places: the parameters handed back, the device itself
    // and the frame the window receives.
    EXPECT_EQ(request.parameters.BackBufferWidth, static_cast<UINT>(c.width));
    EXPECT_EQ(request.parameters.BackBufferHeight, static_cast<UINT>(c.height));
    EXPECT_EQ(Concrete(device).BackBufferWidth(), c.width);
    EXPECT_EQ(Concrete(device).BackBufferHeight(), c.height);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(window.FrameWidth(), c.width);
    EXPECT_EQ(window.FrameHeight(), c.height);
    device->Release();
  }
}

TEST_F(CreateDeviceTest, DesktopFormatAndBufferCountAreReported) {
  Request request;
  // D3DFMT_UNKNOWN asks for the desktop's format, and the caller learns which one that is from the
  // parameters.
  request.parameters.BackBufferFormat = D3DFMT_UNKNOWN;
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(Create(request, &device), S_OK);
  EXPECT_EQ(request.parameters.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(request.parameters.BackBufferCount, 1u);
  device->Release();
}

TEST_F(CreateDeviceTest, DeviceWindowIsPreferredToTheFocusWindow) {
  MemoryWindow deviceWindow(5, 4);
  Request request;
  request.parameters.hDeviceWindow = &deviceWindow;
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(Create(request, &device), S_OK);
  // Five is the device window's width; sizing from the focus window would have given 8.
  EXPECT_EQ(request.parameters.BackBufferWidth, 5u);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(deviceWindow.Presents(), 1);
  EXPECT_EQ(window.Presents(), 0);
  device->Release();

  // A device window is enough on its own. The refusal of "no window at all" above rests on both
  // windows being absent. The request still carries the 5 x 4 size written by the first creation.
  request.focusWindow = false;
  ASSERT_EQ(Create(request, &device), S_OK);
  device->Release();
}

TEST_F(RuntimeTest, DisplayModeOfTheOnlyAdapterIsTheDesktop) {
  D3DDISPLAYMODE mode{};
  // Only the format is held to an exact value; the size and the refresh rate just have to be
  // non-zero.
  ASSERT_EQ(root->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), S_OK);
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
  EXPECT_GT(mode.Width, 0u);
  EXPECT_GT(mode.Height, 0u);
  EXPECT_GT(mode.RefreshRate, 0u);

  // Adapters are numbered from 0, so 1 is the first that does not exist.
  EXPECT_EQ(root->GetAdapterDisplayMode(1, &mode), D3DERR_INVALIDCALL);
  EXPECT_EQ(root->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, nullptr), D3DERR_INVALIDCALL);
}

TEST(CreateRootTest, OnlyKnownSdkVersionsGiveARootObject) {
  for (UINT version : {D3D_SDK_VERSION, D3D_SDK_VERSION_81}) {
    IDirect3D8* root = swd3d::CreateRoot(version);
    ASSERT_NE(root, nullptr) << version;
    // A new root carries a single reference, so this one Release must free it.
    EXPECT_EQ(root->Release(), 0u);
  }
  // The direct neighbours of the accepted versions are tried along with both ends of the UINT
  // range, so a check by minimum or by range would be caught.
  for (UINT version : {0u, 119u, 121u, 219u, 221u, 0xFFFFFFFFu}) {
    EXPECT_EQ(swd3d::CreateRoot(version), nullptr) << version;
  }
}

}  // namespace
}  // namespace runtime_test
