// Band drawing: one band's recorded commands drawn in recording order, into its rows alone.
// Each pixel lies in one band, and the rasterizers give a pixel the same value whichever band
// draws it, so the picture is the same however the bands are shared out.
#pragma once

#include "platform/d3d8/parallel/command_batch.h"
#include "platform/d3d8/pipeline/cleared_cells.h"
#include "platform/d3d8/pipeline/rasterizer.h"
#include "platform/d3d8/pipeline/row_shader_table.h"
#include "platform/d3d8/pipeline/row_shaders.h"
#include "platform/d3d8/pipeline/stage_types.h"

namespace swd3d {

// Runs a chunk's geometry again, on `worker`'s pipeline, into `sink`: for a chunk whose
// triangles did not fit its room.
class ChunkGeometry {
 public:
  virtual void Run(const Batch& batch, const Chunk& chunk, int worker, TriangleSink* sink) = 0;

 protected:
  ~ChunkGeometry() = default;
};

class BandDrawing {
 public:
  // Draws into buffers of `target`'s size and layout, its depth buffer and its cells owed
  // clears (`cleared`) among them.
  BandDrawing(const RenderTarget& target, ClearedCells& cleared, int bandRows);

  int BandRows() const { return bandRows_; }
  int Bands() const { return bands_; }
  RasterRows RowsOf(int band) const;
  const RenderTarget& Target() const { return target_; }

  // The rasterizer every triangle is drawn with.
  void SetRasterizer(const RowShaderTable& rows) { rasterizer_ = &rows; }

  // Draws band `band` of `batch`: its commands in order, a chunk's once its geometry is done.
  // The band owes no clear when this returns.
  void DrawBand(const Batch& batch, int band, int worker, ChunkGeometry& geometry) const;
  // Draws a command other than a chunk into `rows`.
  void DrawCommand(const Batch& batch, const Command& command, const RasterRows& rows) const;
  void Rasterize(const TriangleSetup& setup, const DepthRule& depth, const RenderTarget& target,
                 const RasterRows& rows) const;

 private:
  class RowsSink;

  void DrawChunkInBand(const Batch& batch, const Command& command, int band, const RasterRows& rows,
                       int worker, ChunkGeometry& geometry) const;
  // The target with another colour buffer: the one a command was recorded for.
  RenderTarget TargetWith(std::uint32_t* color) const;

  RenderTarget target_;
  ClearedCells& cleared_;
  int bandRows_;
  int bands_;
  const RowShaderTable* rasterizer_ = &ChosenRowShaders();
};

}  // namespace swd3d
