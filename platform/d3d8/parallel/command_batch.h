// What the band raster records between hand-overs to its workers: small tagged commands in
// submission order, each naming its item in the batch's list of that kind (a clear, a set-up
// triangle, a copy, or a chunk of a recorded draw), and the recorded draws' state, stored
// only when it changed since the draw before.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "device/d3d8types.h"
#include "platform/d3d8/frame_buffers.h"
#include "platform/d3d8/parallel/band_bins.h"
#include "platform/d3d8/pipeline/pixel_ops.h"
#include "platform/d3d8/pipeline/stage_types.h"
#include "platform/d3d8/pipeline/triangle_setup.h"

namespace swd3d {

enum class CommandKind : std::uint8_t { kTriangle, kClear, kCopy, kChunk };

struct Command {
  CommandKind kind;
  std::uint32_t item;    // in the batch's list of its kind
  std::uint32_t* color;  // the colour buffer drawn (for a copy: copied into)
};

static_assert(sizeof(Command) <= 16, "commands stay small: what they draw is referred to");

struct ClearItem {
  PixelRect rect;
  std::uint32_t colorValue;
  std::uint16_t depthValue;
  bool color, depth;
  bool lazy;  // owed cell by cell (see cleared_cells.h)
};

struct TriangleItem {
  TriangleSetup setup;
  DepthRule depth;
};

// What a recorded draw reads of the device's state besides its lights.
struct DrawSettings {
  DWORD renderStates[kRenderStateCount];
  D3DMATRIX world, view, projection;
  D3DMATERIAL8 material;
};

struct RecordedDraw {
  std::uint32_t settings;                // in the batch's `settings`
  std::uint32_t firstLight, lightCount;  // its enabled lights in the batch's `lights`
  VertexStream stream;
  D3DPRIMITIVETYPE type;
  std::shared_ptr<const void> keepAlive;  // what owns the vertices, until the draw is drawn
};

// The bands a set-up triangle's rows touch.
struct BandSpan {
  std::uint16_t first, last;
};

// Some primitives of a recorded draw, whose geometry one task runs; its triangles go to the
// batch's `setups` at [firstSetup, firstSetup + room).
struct Chunk {
  std::uint32_t draw;
  UINT startVertex, primitives;
  UINT fanFirst;  // see DrawChunk
  std::uint32_t firstSetup, room;
  // Written by the geometry task, read by bands once `chunkDone` says so.
  std::uint32_t setupCount;
  bool overflowed;  // more triangles than room: each band runs the geometry again itself
  DepthRule depth;
  int firstBand, lastBand;
};

// How much of each list a batch holds: a draw that fails part way is taken back to a mark.
struct BatchMark {
  std::size_t commands, clears, triangles, copies, settings, draws, lights, chunks, pairs, setups;
};

struct Batch {
  explicit Batch(int bands);

  BatchMark Marked() const;
  void Rollback(const BatchMark& mark);
  // Forgets everything recorded, letting go of what kept the draws' vertices alive.
  void Reset();
  // Room for `counts` more of each list; a failure to get it is no error.
  void KeepRoomFor(const BatchMark& counts);
  // Room for the chunks' triangles and their flags; std::bad_alloc when it cannot be had.
  void GrowSetups(std::size_t room);
  void GrowChunkFlags(std::size_t room);
  // The state a recorded draw reads.
  DrawState StateOf(const RecordedDraw& draw) const;
  // Stores `state` for a draw about to be recorded, as little of it as changed.
  void RecordState(const DrawState& state, RecordedDraw& draw);

  std::vector<Command> commands;
  std::vector<ClearItem> clears;
  std::vector<TriangleItem> triangles;
  std::vector<const std::uint32_t*> copies;  // the buffer each copy reads
  std::vector<DrawSettings> settings;
  std::vector<RecordedDraw> draws;
  std::vector<LightSlot> lights;
  std::vector<Chunk> chunks;
  BandBins bins;
  // Room for the chunks' triangles, not initialised: only what the chunks write is touched.
  std::unique_ptr<TriangleSetup[]> setups;
  std::unique_ptr<BandSpan[]> spans;
  std::size_t setupRoom = 0, setupsUsed = 0;
  std::unique_ptr<std::atomic<std::uint32_t>[]> chunkDone;
  std::size_t chunkDoneRoom = 0;
  // Whether a thread has taken band b in the current job.
  std::unique_ptr<std::atomic<bool>[]> bandTaken;
};

}  // namespace swd3d
