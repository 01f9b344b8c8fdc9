// The main window: its event handlers and frame loop, the device it owns, the error report and
// the scene it draws.
#pragma once

#include <cstdint>

#include "device/d3d8.h"
#include "platform/vcl/forms.h"

using vcl::TApplicationEvents;
using vcl::TComponent;
using vcl::TForm;
using vcl::TObject;
using vcl::TShiftState;

class TfrmD3D : public TForm {
 public:
  explicit TfrmD3D(TComponent* Owner);
  ~TfrmD3D() override;

  TApplicationEvents* ApplicationEvents1;

  // Event handlers.
  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void FormDestroy(TObject* Sender);
  void ApplicationEvents1Idle(TObject* Sender, bool& Done);
  void ApplicationEvents1Minimize(TObject* Sender);
  void ApplicationEvents1Restore(TObject* Sender);

  // Device lifecycle and frame.
  HRESULT InitD3D();
  HRESULT Render();
  void ReleaseObjects();
  void ShowError(const char* Caption, HRESULT Result);

  // Scene.
  HRESULT InitVertex();
  void SetupScene();
  void SetupLights();
  void DrawScene();

  IDirect3D8* Direct3D = nullptr;
  IDirect3DDevice8* Device = nullptr;
  IDirect3DVertexBuffer8* VertexBuffer = nullptr;
  bool Rendering = false;
  D3DMATERIAL8 Materials[3] = {};
  DWORD CurrentTick = 0;
  DWORD LastTick = 0;
};

extern TfrmD3D* frmD3D;

extern std::int32_t FrameCount;
extern float OrbitAngle;
extern D3DMATRIX ConeWorld;
extern D3DMATRIX SphereWorld;

// The explanation shown for a result code.
const char* ResultText(HRESULT Result);

// The orbit angle after one caption update: 0.05 radian further, brought back below 2 pi.
float AdvanceOrbitAngle(float Angle);
