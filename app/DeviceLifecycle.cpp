// Creation, per-frame use and release of the Direct3D objects the main window owns.
#include "app/Unit1.h"
#include "device/d3d8_runtime.h"

namespace {
template <typename T>
void Drop(T*& object) {
  if (object) {
    object->Release();
    object = nullptr;
  }
}
}  // namespace

HRESULT TfrmD3D::InitD3D() {
  Drop(Device);
  Drop(VertexBuffer);
  Drop(Direct3D);

  Direct3D = Direct3DCreate8(D3D_SDK_VERSION);
  if (!Direct3D) return E_FAIL;

  D3DDISPLAYMODE mode{};
  const HRESULT result = Direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
  if (FAILED(result)) return result;

  // Width and height 0 take the client area's size; no device window means the focus window.
  D3DPRESENT_PARAMETERS parameters{};
  parameters.Windowed = TRUE;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.BackBufferFormat = mode.Format;
  parameters.EnableAutoDepthStencil = TRUE;
  parameters.AutoDepthStencilFormat = D3DFMT_D16;

  return Direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, Handle(),
                                D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &Device);
}

HRESULT TfrmD3D::Render() {
  if (!Device) return E_FAIL;

  HRESULT result =
      Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00FFFFFF, 1.0f, 0);
  if (FAILED(result)) return result;
  result = Device->BeginScene();
  if (FAILED(result)) return result;

  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  Device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  Device->SetRenderState(D3DRS_AMBIENT, 0x00202020);
  Device->SetRenderState(D3DRS_LIGHTING, TRUE);
  Device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);

  // Draw results are ignored, so a scene once begun is always ended.
  DrawScene();

  result = Device->EndScene();
  if (FAILED(result)) return result;
  return Device->Present(nullptr, nullptr, nullptr, nullptr);
}

void TfrmD3D::ReleaseObjects() {
  Drop(VertexBuffer);
  Drop(Device);
  Drop(Direct3D);
}
