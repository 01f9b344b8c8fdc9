#include "app/Unit1.h"

#include "platform/win32/services.h"

TfrmD3D* frmD3D = nullptr;

std::int32_t FrameCount = 0;
float OrbitAngle = 0.0f;
D3DMATRIX ConeWorld = {};
D3DMATRIX SphereWorld = {};

TfrmD3D::TfrmD3D(TComponent* Owner) : TForm(Owner) {
  // The window's stored layout.
  SetCaption("frmD3D");
  Width = 408;
  Height = 427;
  Position = vcl::poDesktopCenter;
  ApplicationEvents1 = new TApplicationEvents(this);

  OnCreate = [this](TObject* sender) { FormCreate(sender); };
  OnActivate = [this](TObject* sender) { FormActivate(sender); };
  OnKeyDown = [this](TObject* sender, WORD& key, TShiftState shift) {
    FormKeyDown(sender, key, shift);
  };
  OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
  ApplicationEvents1->OnIdle = [this](TObject* sender, bool& done) {
    ApplicationEvents1Idle(sender, done);
  };
  ApplicationEvents1->OnMinimize = [this](TObject* sender) { ApplicationEvents1Minimize(sender); };
  ApplicationEvents1->OnRestore = [this](TObject* sender) { ApplicationEvents1Restore(sender); };
}

// The global names the window only while it exists.
TfrmD3D::~TfrmD3D() {
  if (frmD3D == this) frmD3D = nullptr;
}

// Every later step needs the device, so the first failure ends the sequence.
void TfrmD3D::FormCreate(TObject*) {
  HRESULT result = InitD3D();
  if (FAILED(result)) {
    ShowError("InitD3D", result);
    return;
  }
  result = InitVertex();
  if (FAILED(result)) {
    ShowError("InitVertex", result);
    return;
  }
  SetupScene();
}

void TfrmD3D::FormActivate(TObject*) {
  LastTick = GetTickCount();
  Rendering = true;
}

void TfrmD3D::FormKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_ESCAPE) Close();
}

void TfrmD3D::FormDestroy(TObject*) {
  ReleaseObjects();
}

void TfrmD3D::ApplicationEvents1Minimize(TObject*) {
  Rendering = false;
}

void TfrmD3D::ApplicationEvents1Restore(TObject*) {
  Rendering = true;
}

namespace {
constexpr DWORD kCaptionInterval = 16;  // ms between caption updates, at the least
constexpr long double kOrbitStep = 0.05L;
constexpr long double kTwoPi = 6.283185307179586L;

// The counter is 32-bit and wraps like the platform's; unsigned steps keep that defined.
std::int32_t WrappingAdd(std::int32_t a, std::uint32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + b);
}
std::int32_t WrappingTimes1000(std::int32_t a) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * 1000u);
}
}  // namespace

float AdvanceOrbitAngle(float Angle) {
  float advanced = static_cast<float>(static_cast<long double>(Angle) + kOrbitStep);
  if (advanced > kTwoPi) advanced = static_cast<float>(static_cast<long double>(advanced) - kTwoPi);
  return advanced;
}

// One step of the frame loop. Asking to be called again at once (Done = false) turns the
// message loop into a render loop; only a failed frame lets the loop sleep.
void TfrmD3D::ApplicationEvents1Idle(TObject*, bool& Done) {
  if (!Rendering) {
    Done = false;
    return;
  }
  FrameCount = WrappingAdd(FrameCount, 1);  // counted before drawing: failed frames count too
  const HRESULT result = Render();
  if (FAILED(result)) {
    Rendering = false;
    ShowError("Render", result);
    return;
  }
  const DWORD now = GetTickCount();
  CurrentTick = now;
  const DWORD elapsed = now - LastTick;  // unsigned, so a wrapped counter still subtracts right
  if (elapsed >= kCaptionInterval) {
    const long double rate = static_cast<long double>(WrappingTimes1000(FrameCount)) /
                             static_cast<long double>(static_cast<std::uint64_t>(elapsed));
    SetCaption("FPS = " + vcl::FormatFloat("%6.2f", rate));
    FrameCount = 0;
    OrbitAngle = AdvanceOrbitAngle(OrbitAngle);
    LastTick = GetTickCount();
  }
  Done = false;
}
