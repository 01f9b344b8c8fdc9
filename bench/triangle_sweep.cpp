#include "bench/triangle_sweep.h"

#include <cmath>

#include "dxgutils/DXGUtils.h"
#include "platform/d3d8/runtime.h"

namespace perf {
namespace {

constexpr int kScreen = 400;
constexpr float kDepth = 0.5f;
constexpr D3DCOLOR kClearColor = 0x00000000;

struct LitVertex {
  float x, y, z;
  float nx, ny, nz;
};
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL;

// With identity matrices w is 1 and screen X = (x + 1) W / 2, the centre of pixel i at X = i;
// so the bound left of pixel i, X = i - 0.5, is clip x = (2i - 1) / W - 1.
LitVertex AtPixelBound(int i, int j) {
  const float x = static_cast<float>(2 * i - 1) / kScreen - 1.0f;
  const float y = 1.0f - static_cast<float>(2 * j - 1) / kScreen;
  return {x, y, kDepth, 0.0f, 0.0f, -1.0f};  // facing the viewer, who looks along +z
}

int ExactSquareRoot(int n) {
  const int root = static_cast<int>(std::lround(std::sqrt(static_cast<double>(n))));
  return root * root == n ? root : 0;
}

}  // namespace

TriangleTiling TileScreen(int pixelsPerTriangle, int screen) {
  const int w = pixelsPerTriangle > 0 ? ExactSquareRoot(pixelsPerTriangle) : 0;
  if (w == 0) return {pixelsPerTriangle, 0, 0};
  return {pixelsPerTriangle, screen / w, screen / (2 * w)};
}

TriangleSweep::TriangleSweep(const TriangleTiling& tiling, SweepVertices vertices)
    : tiling_(tiling), vertices_(vertices), window_(kScreen, kScreen) {
  if (tiling_.TriangleCount() == 0) {
    problem_ = "no tiling for this triangle size";
    return;
  }
  if (!CreateDevice() || !FillVertices()) return;
  SetStates();
  CheckCoverage();
}

TriangleSweep::~TriangleSweep() {
  if (inScene_) device_->EndScene();
  if (buffer_ != nullptr) buffer_->Release();
  if (device_ != nullptr) device_->Release();
  if (root_ != nullptr) root_->Release();
}

// Windowed, desktop format, 16-bit depth, size from the window: the program's own request.
bool TriangleSweep::CreateDevice() {
  root_ = swd3d::CreateRoot(D3D_SDK_VERSION);
  D3DDISPLAYMODE mode{};
  if (root_ == nullptr || FAILED(root_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) {
    problem_ = "no runtime root or display mode";
    return false;
  }
  D3DPRESENT_PARAMETERS parameters{};
  parameters.Windowed = TRUE;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.BackBufferFormat = mode.Format;
  parameters.EnableAutoDepthStencil = TRUE;
  parameters.AutoDepthStencilFormat = D3DFMT_D16;
  if (FAILED(root_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &window_,
                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device_))) {
    problem_ = "CreateDevice failed";
    return false;
  }
  return true;
}

// Each rectangle's two triangles run clockwise on the screen, so the default culling keeps them.
bool TriangleSweep::FillVertices() {
  const UINT bytes = static_cast<UINT>(tiling_.TriangleCount()) * 3 * sizeof(LitVertex);
  BYTE* data = nullptr;
  if (FAILED(device_->CreateVertexBuffer(bytes, 0, kLitFvf, D3DPOOL_MANAGED, &buffer_)) ||
      FAILED(buffer_->Lock(0, 0, &data, 0))) {
    problem_ = "no vertex buffer";
    return false;
  }
  auto* out = reinterpret_cast<LitVertex*>(data);
  const int w = ExactSquareRoot(tiling_.pixelsPerTriangle);
  for (int row = 0; row < tiling_.rows; ++row) {
    for (int column = 0; column < tiling_.columns; ++column) {
      const int left = column * w, right = left + w;
      const int top = row * 2 * w, bottom = top + 2 * w;
      *out++ = AtPixelBound(left, top);
      *out++ = AtPixelBound(right, top);
      *out++ = AtPixelBound(right, bottom);
      *out++ = AtPixelBound(left, top);
      *out++ = AtPixelBound(right, bottom);
      *out++ = AtPixelBound(left, bottom);
    }
  }
  if (vertices_ == SweepVertices::kDistinct) {
    auto* first = reinterpret_cast<LitVertex*>(data);
    for (LitVertex* v = first; v != out; ++v) v->nx = 1e-7f * static_cast<float>(v - first + 1);
  }
  buffer_->Unlock();
  device_->SetStreamSource(0, buffer_, sizeof(LitVertex));
  device_->SetVertexShader(kLitFvf);
  return true;
}

// Identity matrices; a white light straight along the view onto an orange material. The
// published defaults keep the depth test on with "less or equal", so every repeated draw at the
// same depth passes the test and writes again, with no clear in between.
void TriangleSweep::SetStates() {
  device_->SetTransform(D3DTS_WORLD, &IdentityMatrix);
  device_->SetTransform(D3DTS_VIEW, &IdentityMatrix);
  device_->SetTransform(D3DTS_PROJECTION, &IdentityMatrix);
  D3DMATERIAL8 material;
  FillMaterial(material, 1.0f, 0.5f, 0.25f, 0.0f);
  device_->SetMaterial(&material);
  D3DVECTOR direction{0.0f, 0.0f, 1.0f};
  D3DLIGHT8 light;
  FillDirectionalLight(direction, light, 1.0f, 1.0f, 1.0f, 0.0f);
  device_->SetLight(0, &light);
  device_->LightEnable(0, TRUE);
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device_->SetRenderState(D3DRS_AMBIENT, 0x00202020);
}

// One draw, presented, must cover exactly the tiled pixels: a sweep that drew nothing (or
// everything twice) would time the wrong work.
bool TriangleSweep::CheckCoverage() {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, 1.0f, 0);
  device_->BeginScene();
  Draw();
  device_->EndScene();
  device_->Present(nullptr, nullptr, nullptr, nullptr);
  std::int64_t covered = 0;
  for (std::uint32_t pixel : window_.Frame()) covered += pixel != kClearColor ? 1 : 0;
  if (covered != tiling_.PixelCount()) {
    problem_ = "one draw covered " + std::to_string(covered) + " pixels, not " +
               std::to_string(tiling_.PixelCount());
    return false;
  }
  inScene_ = SUCCEEDED(device_->BeginScene());
  if (!inScene_) problem_ = "BeginScene failed";
  return inScene_;
}

void TriangleSweep::Draw() {
  device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(tiling_.TriangleCount()));
}

}  // namespace perf
