/*
 * Keeps a batch's recorded work as lists that refer to one another by index, so a list may move in
 * memory as it grows. A draw's state is stored before the draw itself is appended, sharing what
 * equals the previous draw's, and is put together again from the indexes when the draw is run. The
 * room for chunk results is separate and loses its contents when it grows. Nothing here locks.
 */
#include "platform/d3d8/parallel/command_batch.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace swd3d {
namespace {

static_assert(std::is_trivially_default_constructible_v<TriangleSetup>,
              "room for set-up triangles is taken without touching it");

template <class T>
void Truncate(std::vector<T>& items, std::size_t size) {
  // Only ever shrinks: resize with a larger size would append blank items.
  if (size < items.size()) items.resize(size);
}

// Whether two runs of plain values hold the same bytes: then a draw reads the same from either.
template <class T>
bool SameBytes(const T* a, const T* b, std::size_t count) {
  // An empty vector's data() may be null, which memcmp must not be given even for zero bytes.
  return count == 0 || std::memcmp(a, b, count * sizeof(T)) == 0;
}

}  // namespace

Batch::Batch(int bands)
    : bins(bands),
      bandTaken(std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(bands))) {}

BatchMark Batch::Marked() const {
  return {commands.size(), clears.size(), triangles.size(), copies.size(), settings.size(),
          draws.size(),    lights.size(), chunks.size(),    bins.Size(),   setupsUsed};
}

void Batch::Rollback(const BatchMark& mark) {
  Truncate(commands, mark.commands);
  Truncate(clears, mark.clears);
  Truncate(triangles, mark.triangles);
  Truncate(copies, mark.copies);
  Truncate(settings, mark.settings);
  Truncate(draws, mark.draws);
  Truncate(lights, mark.lights);
  Truncate(chunks, mark.chunks);
  bins.Truncate(mark.pairs);
  // Gives back the slots but keeps the arrays; the minimum stops a mark from a fuller state
  // raising the count.
  setupsUsed = std::min(setupsUsed, mark.setups);
}

void Batch::Reset() {
  commands.clear();
  clears.clear();
  triangles.clear();
  copies.clear();
  settings.clear();
  // Destroying the draws releases their `keepAlive` pointers; clear() keeps the vector's capacity
  // for the next recording.
  draws.clear();
  lights.clear();
  chunks.clear();
  bins.Clear();
  setupsUsed = 0;
}

void Batch::KeepRoomFor(const BatchMark& counts) {
  KeepRoom(commands, counts.commands);
  KeepRoom(clears, counts.clears);
  KeepRoom(triangles, counts.triangles);
  KeepRoom(copies, counts.copies);
  KeepRoom(settings, counts.settings);
  KeepRoom(draws, counts.draws);
  KeepRoom(lights, counts.lights);
  KeepRoom(chunks, counts.chunks);
  bins.KeepRoomFor(counts.pairs);
  try {
    GrowSetups(counts.setups);
    GrowChunkFlags(counts.chunks);
  } catch (const std::bad_alloc&) {
  }
}

// Nothing has been written into a recording batch's room yet, so it is replaced, not copied.
void Batch::GrowSetups(std::size_t room) {
  if (setupRoom >= room) return;
  // With room for 100, a request for 120 gives 200 and one for 500 gives 500.
  const std::size_t grown = std::max(room, 2 * setupRoom);
  // Both arrays are had before either is replaced, so a bad_alloc leaves the old pair matching
  // `setupRoom`.
  auto newSetups = std::unique_ptr<TriangleSetup[]>(new TriangleSetup[grown]);
  auto newSpans = std::unique_ptr<BandSpan[]>(new BandSpan[grown]);
  setups = std::move(newSetups);
  spans = std::move(newSpans);
  setupRoom = grown;
}

void Batch::GrowChunkFlags(std::size_t room) {
  if (chunkDoneRoom >= room) return;
  const std::size_t grown = std::max(room, 2 * chunkDoneRoom);
  chunkDone = std::make_unique<std::atomic<std::uint32_t>[]>(grown);
  chunkDoneRoom = grown;
}

// The lights pointer aims into this batch's own list, so it holds only until `lights` reallocates
// or is cleared.
DrawState Batch::StateOf(const RecordedDraw& draw) const {
  const DrawSettings& s = settings[draw.settings];
  return {s.renderStates, s.world,    s.view,
          s.projection,   s.material, lights.data() + draw.firstLight,
          draw.lightCount};
}

// A frame's draws mostly share their render states and lights, and often their matrices:
// what equals the draw before's is referred to, not copied again.
void Batch::RecordState(const DrawState& state, RecordedDraw& draw) {
  // Only the last entry is compared, so settings alternating A, B, A are stored three times.
  const bool sameSettings =
      !settings.empty() &&
      SameBytes(settings.back().renderStates, state.renderStates, kRenderStateCount) &&
      SameBytes(&settings.back().world, &state.world, 1) &&
      SameBytes(&settings.back().view, &state.view, 1) &&
      SameBytes(&settings.back().projection, &state.projection, 1) &&
      SameBytes(&settings.back().material, &state.material, 1);
  if (!sameSettings) {
    settings.emplace_back();
    DrawSettings& s = settings.back();
    std::memcpy(s.renderStates, state.renderStates, sizeof s.renderStates);
    s.world = state.world;
    s.view = state.view;
    s.projection = state.projection;
    s.material = state.material;
  }
  draw.settings = static_cast<std::uint32_t>(settings.size() - 1);

  const auto firstLight = static_cast<std::uint32_t>(lights.size());
  for (std::size_t k = 0; k < state.lightCount; ++k) {
    if (state.lights[k].enabled) lights.push_back(state.lights[k]);
  }
  draw.firstLight = firstLight;
  draw.lightCount = static_cast<std::uint32_t>(lights.size() - firstLight);
  // The same lights as the draw before: those are referred to instead.
  if (!draws.empty()) {
    const RecordedDraw& before = draws.back();
    if (before.lightCount == draw.lightCount &&
        SameBytes(lights.data() + before.firstLight, lights.data() + firstLight, draw.lightCount)) {
      // With 5 lights stored, the last 2 the previous draw's, two equal ones make 7; the list is
      // cut back to 5 and `firstLight` becomes 3.
      lights.resize(firstLight);
      draw.firstLight = before.firstLight;
    }
  }
}

}  // namespace swd3d
