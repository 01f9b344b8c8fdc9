// Scene geometry, setup and drawing; filled in with the scene itself.
#include "app/Unit1.h"

HRESULT TfrmD3D::InitVertex() {
  return S_OK;
}
void TfrmD3D::SetupScene() {}
void TfrmD3D::SetupLights() {}
void TfrmD3D::DrawScene() {}
