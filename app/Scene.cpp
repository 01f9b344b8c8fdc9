// The fixed scene: materials, camera, lights and placements, and the draws of every frame.
#include <cmath>

#include "app/SceneGeometry.h"
#include "app/Unit1.h"
#include "dxgutils/DXGUtils.h"

namespace {

// A grey point light of strength 1 / (1 + d) that reaches `range` units.
D3DLIGHT8 GreyPointLight(float x, float y, float z, float range) {
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse.r = 0.4f;
  light.Diffuse.g = 0.4f;
  light.Diffuse.b = 0.4f;
  light.Specular = light.Diffuse;
  light.Ambient = light.Diffuse;
  light.Position = D3DVECTOR{x, y, z};
  light.Attenuation0 = 1.0f;
  light.Attenuation1 = 1.0f;
  light.Attenuation2 = 0.0f;
  light.Range = range;
  return light;
}

}  // namespace

void TfrmD3D::SetupScene() {
  FillMaterial(Materials[0], 0.0f, 0.5f, 1.0f, 0.0f);  // cone
  FillMaterial(Materials[1], 1.0f, 1.0f, 1.0f, 0.0f);  // room
  FillMaterial(Materials[2], 1.0f, 0.5f, 0.0f, 0.0f);  // sphere

  D3DVECTOR from, at, up;
  VectorMake(0.0f, 0.0f, 2.577f, from);
  VectorMake(0.0f, 0.0f, -5.0f, at);
  VectorMake(0.0f, 1.0f, 0.0f, up);
  D3DMATRIX view = IdentityMatrix;
  BuildViewMatrix(view, from, at, up);
  Device->SetTransform(D3DTS_VIEW, &view);

  D3DMATRIX projection = IdentityMatrix;
  BuildProjectionMatrix(projection, 1.0f, 1.0f, 1.0f, 10.0f);
  Device->SetTransform(D3DTS_PROJECTION, &projection);

  SetupLights();

  // The cone turned to point up, lowered so its apex is at the origin and its base on the
  // floor, and narrowed to an ellipse.
  D3DMATRIX rotation, translation, scaling, turnedAndLowered;
  BuildRotationXMatrix(-1.5707964f, rotation);
  BuildTranslationMatrix(0.0f, -1.0f, 0.0f, translation);
  BuildScalingMatrix(0.2f, 1.0f, 0.25f, scaling);
  MultiplyMatrices(rotation, translation, turnedAndLowered);
  MultiplyMatrices(turnedAndLowered, scaling, ConeWorld);

  SphereWorld = IdentityMatrix;
  SphereWorld._42 = -0.5f;
}

void TfrmD3D::SetupLights() {
  const D3DLIGHT8 points[3] = {
      GreyPointLight(0.5f, 0.75f, 1.5f, 2.56f),
      GreyPointLight(0.5f, 0.3f, 0.3f, 2.5f),
      GreyPointLight(0.5f, -0.3f, 0.3f, 2.5f),
  };
  for (DWORD i = 0; i < 3; ++i) Device->SetLight(i, &points[i]);

  D3DVECTOR direction;
  VectorMake(-0.5f, -0.5f, -1.0f, direction);
  D3DLIGHT8 white;
  FillDirectionalLight(direction, white, 1.0f, 1.0f, 1.0f, 0.0f);
  Device->SetLight(3, &white);
}

// The room is lit by the point lights; the cone and the sphere by the directional light.
void TfrmD3D::DrawScene() {
  Device->SetTransform(D3DTS_WORLD, &IdentityMatrix);
  Device->SetMaterial(&Materials[1]);
  for (DWORD i = 0; i < 4; ++i) Device->LightEnable(i, i < 3 ? TRUE : FALSE);
  Device->DrawPrimitive(D3DPT_TRIANGLELIST, kRoomFirst, kRoomTriangles);

  for (DWORD i = 0; i < 4; ++i) Device->LightEnable(i, i < 3 ? FALSE : TRUE);
  Device->SetMaterial(&Materials[0]);
  Device->SetTransform(D3DTS_WORLD, &ConeWorld);
  Device->DrawPrimitive(D3DPT_TRIANGLEFAN, kConeSideFirst, kConeFanTriangles);
  Device->DrawPrimitive(D3DPT_TRIANGLEFAN, kConeBaseFirst, kConeFanTriangles);

  const long double angle = OrbitAngle;
  SphereWorld._41 = static_cast<float>(std::cos(angle) / 2);
  SphereWorld._43 = static_cast<float>(std::sin(angle) / 2);
  Device->SetTransform(D3DTS_WORLD, &SphereWorld);
  Device->SetMaterial(&Materials[2]);
  Device->DrawPrimitive(D3DPT_TRIANGLELIST, kSphereFirst, kSphereTriangles);
}
