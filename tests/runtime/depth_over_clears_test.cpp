// The eight depth comparison functions drawn straight over a clear of the depth buffer, which
// the device may leave unwritten until a triangle or a read needs it: incoming depth less than,
// equal to and greater than the cleared depth, over whole blocks, partly covered blocks and a
// small triangle, on one thread and on three (the table: tests/support/depth_functions.h).
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime_fixture.h"
#include "tests/support/depth_functions.h"
#include "tests/support/forced_thread_count.h"

namespace runtime_test {
namespace {

using test_support::DepthFunction;
using test_support::DepthRelation;
using test_support::kDepthFunctions;
using test_support::kDepthRelations;
using test_support::kStoredDepth;
using test_support::kStoredZ;

constexpr int kWidth = 40;
constexpr int kHeight = 28;
// The top byte is zero because the test compares this value directly with frame pixels, and the
// low 24 bits must differ from red, since a pixel that keeps this colour counts as uncovered.
constexpr D3DCOLOR kClearColor = 0x00123456u;
constexpr D3DCOLOR kRed = 0xFFFF0000u;

struct Vertex {
  float x, y, z;
  DWORD color;
};
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

struct Shape {
  const char* name;
  std::vector<std::array<float, 2>> corners;  // screen pixels
};

// Corners come in threes, one triangle each; the first shape's two triangles share the diagonal
// from (40, 0) to (0, 28) and fill the target.
const Shape kShapes[] = {
    {"whole blocks", {{0, 0}, {40, 0}, {0, 28}, {40, 0}, {40, 28}, {0, 28}}},
    {"partly covered blocks", {{0.5f, 0.2f}, {39.6f, 25.1f}, {36.2f, 27.7f}}},
    {"a small triangle", {{17.5f, 9.5f}, {23.0f, 12.4f}, {18.1f, 26.0f}}},
};

// Builds on the fixture that makes only the root object, because each picture needs its own
// device, created under a given thread count.
class DepthOverClears : public RuntimeTest {
 protected:
  // Both vectors run row by row, so one index means the same pixel in each: (3, 2) is 2 * 40 + 3 =
  // 83.
  struct Picture {
    std::vector<std::uint32_t> color;
    std::vector<std::uint16_t> depth;
  };

  // On a fresh device: a whole clear, then the shape at z under `func`.
  Picture Draw(int threads, const Shape& shape, DWORD func, float z) {
    // Must be in force before the device is created; the count is read back from the device below.
    test_support::ForcedThreadCount forced(threads);
    MemoryWindow window(kWidth, kHeight);
    D3DPRESENT_PARAMETERS p = ProgramParameters();
    IDirect3DDevice8* device = nullptr;
    Picture picture;
    EXPECT_EQ(CreateProgramDevice(root, &window, &p, &device), S_OK);
    // The picture is still empty here, which the caller's size checks turn into a failure.
    if (device == nullptr) return picture;
    EXPECT_EQ(Concrete(device).DrawThreads(), threads);
    std::vector<Vertex> vertices;
    for (const auto& c : shape.corners) {
      // Pixels become clip space with y flipped: (0, 0) gives (-1, 1) and (40, 28) gives (1, -1).
      // No transform is set, so z reaches the depth test unchanged and is constant over the shape.
      vertices.push_back({2.0f * c[0] / kWidth - 1.0f, 1.0f - 2.0f * c[1] / kHeight, z, kRed});
    }
    const auto bytes = static_cast<UINT>(vertices.size() * sizeof(Vertex));
    IDirect3DVertexBuffer8* buffer = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(bytes, 0, kFvf, D3DPOOL_MANAGED, &buffer), S_OK);
    BYTE* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), S_OK);
    std::memcpy(data, vertices.data(), bytes);
    buffer->Unlock();
    device->SetStreamSource(0, buffer, sizeof(Vertex));
    device->SetVertexShader(kFvf);
    // The vertices carry a colour but no normal, so lighting must be off for the red to show.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZFUNC, func);
    EXPECT_EQ(device->BeginScene(), S_OK);
    // Nothing comes between this clear and the draw, so the depth test may meet a clear that is
    // still pending.
    EXPECT_EQ(
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, kStoredZ, 0),
        S_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size() / 3)),
              S_OK);
    EXPECT_EQ(device->EndScene(), S_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    picture.color = window.Frame();
    // Depth is read from the device itself, so this has to precede its release.
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) picture.depth.push_back(Concrete(device).DepthAt(x, y));
    }
    // Unbinding first drops the device's hold on the buffer; the fixture's teardown fails if any
    // runtime object is left alive.
    device->SetStreamSource(0, nullptr, 0);
    buffer->Release();
    device->Release();
    return picture;
  }
};

TEST_F(DepthOverClears, EveryFunctionPassesTheSameRelationsOverAClear) {
  for (const int threads : {1, 3}) {
    for (const Shape& shape : kShapes) {
      // Where the shape lies: drawn whatever the depth.
      const Picture always = Draw(threads, shape, D3DCMP_ALWAYS, kStoredZ);
      ASSERT_EQ(always.color.size(), static_cast<std::size_t>(kWidth) * kHeight);
      for (const DepthFunction& function : kDepthFunctions) {
        for (const DepthRelation& relation : kDepthRelations) {
          SCOPED_TRACE(std::to_string(threads) + " threads, " + shape.name + ": " + function.name +
                       ", incoming " + relation.name);
          const Picture p = Draw(threads, shape, function.func, relation.z);
          ASSERT_EQ(p.color.size(), always.color.size());
          // One answer serves the whole shape, because every covered pixel has the same incoming
          // depth.
          const bool passes = function.Passes(relation);
          int inside = 0, wrong = 0;
          for (std::size_t i = 0; i < p.color.size(); ++i) {
            const bool covered = always.color[i] != kClearColor;
            inside += covered ? 1 : 0;
            const bool drawn = covered && passes;
            const std::uint32_t color = drawn ? 0x00FF0000u : kClearColor;
            // A rejected or uncovered pixel must still read back the cleared depth, even if no
            // triangle ever wrote there.
            const std::uint16_t depth = drawn ? relation.depth : kStoredDepth;
            if (p.color[i] != color || p.depth[i] != depth) {
              // Every mismatch is counted, but only the first three are described.
              if (++wrong <= 3) {
                ADD_FAILURE() << "at " << i % kWidth << "," << i / kWidth << ": colour " << std::hex
                              << p.color[i] << ", depth " << std::dec << p.depth[i];
              }
            }
          }
          EXPECT_EQ(wrong, 0);
          // Without this, a shape that covered nothing would match the plain clear and pass under
          // every function.
          EXPECT_GT(inside, 10) << "the shape covers too little to tell";
        }
      }
    }
  }
}

}  // namespace
}  // namespace runtime_test
