// A screen tiled with equal lit triangles of a chosen pixel area, drawn through a device of the
// software runtime made as the program makes its own, on a 400 x 400 window in memory.
#pragma once

#include <cstdint>
#include <string>

#include "device/d3d8.h"
#include "platform/win32/memory_window.h"

namespace perf {

// Rectangles of w x 2w pixels, each cut along its diagonal into two right triangles of w * w
// pixels. The corners lie on pixel bounds, so no pixel centre is on any edge and every triangle
// covers exactly w * w pixels whatever the tie rule.
struct TriangleTiling {
  int pixelsPerTriangle;  // w * w
  int columns;
  int rows;
  int TriangleCount() const { return 2 * columns * rows; }
  std::int64_t PixelCount() const {
    return static_cast<std::int64_t>(TriangleCount()) * pixelsPerTriangle;
  }
};

// As many rectangles as fit whole in a `screen` x `screen` target; none (0 columns) for an area
// that is not a square number.
TriangleTiling TileScreen(int pixelsPerTriangle, int screen);

// Whether the tiling's vertices repeat byte for byte where triangles meet, as a mesh stored as
// separate triangles does, or every one is made distinct (by a normal nudged far below what
// changes a pixel), so that the runtime finds no vertex to share.
enum class SweepVertices { kRepeated, kDistinct };

class TriangleSweep {
 public:
  explicit TriangleSweep(const TriangleTiling& tiling,
                         SweepVertices vertices = SweepVertices::kRepeated);
  ~TriangleSweep();
  TriangleSweep(const TriangleSweep&) = delete;
  TriangleSweep& operator=(const TriangleSweep&) = delete;

  // Empty when the device, the buffer and one checked draw all worked; else what failed.
  const std::string& Problem() const { return problem_; }

  // Draws the whole tiling once; the scene is kept open between calls.
  void Draw();

 private:
  bool CreateDevice();
  bool FillVertices();
  void SetStates();
  bool CheckCoverage();

  TriangleTiling tiling_;
  SweepVertices vertices_;
  MemoryWindow window_;
  IDirect3D8* root_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  IDirect3DVertexBuffer8* buffer_ = nullptr;
  bool inScene_ = false;
  std::string problem_;
};

}  // namespace perf
