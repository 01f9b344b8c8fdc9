// Drawing through bands of rows on several threads leaves every pixel's colour and depth exactly
// as drawing straight into the target on one: random soups of triangles (tiny, large, crossing
// the target's sides and the near and far planes, both windings, every depth rule, flat and
// Gouraud) between clears of random rectangles, on targets whose sides end part-way through a
// block and a band, at 1, 2, 3 and 8 threads and with bands of rows as small as one block.
// Clears of the whole target, left to be written as the draws cover it, give the pixels of
// clears written at once, whenever the pixels are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/d3d8/parallel/band_raster.h"
#include "platform/d3d8/pipeline/cleared_cells.h"
#include "platform/d3d8/pipeline/rasterizer.h"
#include "platform/d3d8/pipeline/vector_target.h"
#include "tests/pipeline/picked_vector_target.h"
#include "tests/pipeline/pipeline_fixture.h"

namespace swd3d::pipeline_test {
namespace {

constexpr std::uint32_t kClearColor = 0x00102030u;

struct Step {
  bool isClear;
  // A clear.
  PixelRect rect;
  bool color, depth;
  std::uint32_t colorValue;
  std::uint16_t depthValue;
  // A draw.
  std::vector<XyzDiffuseVertex> vertices;
  D3DPRIMITIVETYPE type;
  UINT primitives;
  DWORD zFunc, zWrite, shadeMode, cullMode;
};

class Soup {
 public:
  Soup(unsigned seed, int width, int height) : random_(seed), width_(width), height_(height) {}

  std::vector<Step> Make(int steps) {
    std::vector<Step> made;
    for (int k = 0; k < steps; ++k) made.push_back(Uniform(0, 4) == 0 ? Clear() : Draw());
    return made;
  }

  // Draws of triangles far past the guard band on every side and through both depth planes,
  // each clipped into a fan of several pieces.
  std::vector<Step> MakeClipped(int steps) {
    std::vector<Step> made;
    for (int k = 0; k < steps; ++k) {
      Step s = Draw();
      s.cullMode = D3DCULL_NONE;
      // Around the target, one corner in front of the near plane and one behind the far one.
      const float corners[3][3] = {
          {-5000.0f, -3000.0f, -1.0f}, {-2000.0f, 5000.0f, 0.5f}, {5000.0f, -1000.0f, 2.0f}};
      for (std::size_t v = 0; v < s.vertices.size(); ++v) {
        const float(&c)[3] = corners[(v + static_cast<std::size_t>(k)) % 3];
        s.vertices[v].x = c[0] + Real(-900.0f, 900.0f);
        s.vertices[v].y = c[1] + Real(-900.0f, 900.0f);
        s.vertices[v].z = c[2] + Real(-0.3f, 0.3f);
      }
      made.push_back(s);
    }
    return made;
  }

  // Frames as a program draws them: each begins with a clear of both buffers of the whole
  // target (to the far plane or to a depth some triangles fail against), then draws, among
  // them now and then one past every side of the target, a clear of a rectangle, or a whole
  // clear of one buffer.
  std::vector<Step> MakeFrames(int frames, int stepsPerFrame) {
    std::vector<Step> made;
    for (int f = 0; f < frames; ++f) {
      Step clear = Clear();
      clear.rect = {0, 0, width_, height_};
      clear.color = clear.depth = true;
      if (Uniform(0, 1) == 0) clear.depthValue = 0xFFFF;
      made.push_back(clear);
      for (int k = 0; k < stepsPerFrame; ++k) {
        const int kind = Uniform(0, 9);
        if (kind == 0) {
          made.push_back(Clear());
        } else if (kind == 1) {
          Step whole = Clear();
          whole.rect = {0, 0, width_, height_};
          whole.color = Uniform(0, 1) == 0;
          whole.depth = !whole.color;
          made.push_back(whole);
        } else {
          Step s = Draw();
          if (kind == 2) {
            for (XyzDiffuseVertex& v : s.vertices) v = Corner(0.0f, 0.0f, 3.0f);
          }
          made.push_back(s);
        }
      }
    }
    return made;
  }

 private:
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  float Real(float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random_);
  }

  Step Clear() {
    Step s{};
    s.isClear = true;
    const int x0 = Uniform(0, width_ - 1);
    const int y0 = Uniform(0, height_ - 1);
    s.rect = {x0, y0, Uniform(x0 + 1, width_), Uniform(y0 + 1, height_)};
    if (Uniform(0, 5) == 0) s.rect = {0, 0, width_, height_};
    s.color = Uniform(0, 2) != 0;
    s.depth = !s.color || Uniform(0, 1) == 0;
    s.colorValue = static_cast<std::uint32_t>(Uniform(0, 0xFFFFFF));
    s.depthValue = static_cast<std::uint16_t>(Uniform(0, 0xFFFF));
    return s;
  }

  // A corner near `centre` at a distance of about `reach` in clip units.
  XyzDiffuseVertex Corner(float cx, float cy, float reach) {
    return {cx + Real(-reach, reach), cy + Real(-reach, reach), Real(-0.2f, 1.2f),
            static_cast<D3DCOLOR>(Uniform(0, 0xFFFFFF)) | 0xFF000000u};
  }

  Step Draw() {
    static constexpr D3DPRIMITIVETYPE kTypes[] = {D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP,
                                                  D3DPT_TRIANGLEFAN};
    static constexpr DWORD kCulls[] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};
    Step s{};
    s.type = kTypes[Uniform(0, 2)];
    s.primitives = static_cast<UINT>(Uniform(1, 40));
    const UINT vertices = s.type == D3DPT_TRIANGLELIST ? 3 * s.primitives : s.primitives + 2;
    // Mostly a few pixels across, some a good part of the target, some past its sides.
    const float reaches[] = {4.0f / static_cast<float>(width_), 0.1f, 0.5f, 1.6f};
    const float reach = reaches[Uniform(0, 3)];
    const float cx = Real(-1.1f, 1.1f);
    const float cy = Real(-1.1f, 1.1f);
    for (UINT v = 0; v < vertices; ++v) s.vertices.push_back(Corner(cx, cy, reach));
    s.zFunc = static_cast<DWORD>(Uniform(D3DCMP_NEVER, D3DCMP_ALWAYS));
    s.zWrite = Uniform(0, 3) != 0 ? TRUE : FALSE;
    s.shadeMode = Uniform(0, 3) == 0 ? D3DSHADE_FLAT : D3DSHADE_GOURAUD;
    s.cullMode = kCulls[Uniform(0, 2)];
    return s;
  }

  std::mt19937 random_;
  int width_, height_;
};

// How a run's pixels are drawn: straight into the target, or through bands.
struct Way {
  int threads;  // 0: straight into the target
  int bandRows;
  const RowShaderTable* rasterizer;  // the blocks of some instruction set, or the reference
  // -1: set up by the test's pipeline and handed to the bands triangle by triangle; otherwise
  // recorded whole, its geometry run by the workers in chunks of this many primitives (0: the
  // default).
  int chunk = -1;
  int chunkRoom = 0;  // room for each chunk's triangles (0: the default)
};

class BandEquality : public PipelineTest {
 protected:
  BandEquality() { SetState(D3DRS_LIGHTING, FALSE); }

  void Apply(const Step& s) {
    SetState(D3DRS_ZFUNC, s.zFunc);
    SetState(D3DRS_ZWRITEENABLE, s.zWrite);
    SetState(D3DRS_SHADEMODE, s.shadeMode);
    SetState(D3DRS_CULLMODE, s.cullMode);
  }

  // Clears straight into the target: plain loops, independent of the bands.
  static void FillDirectly(const Step& s, const RenderTarget& target) {
    for (int y = s.rect.top; y < s.rect.bottom; ++y) {
      for (int x = s.rect.left; x < s.rect.right; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * target.width + x;
        if (s.color) target.color[at] = s.colorValue;
        if (s.depth) target.depth[at] = s.depthValue;
      }
    }
  }

  // One step recorded into the bands, as the device records a Clear or a draw: set up here
  // triangle by triangle, or recorded whole (its state copied, so the next step's changes
  // must not reach it).
  void Record(const Step& s, const RenderTarget& target, BandRaster& raster,
              bool wholeDraws = false) {
    if (s.isClear) {
      raster.Clear(s.rect, IsWhole(s, target), s.color, s.depth, s.colorValue, s.depthValue);
      return;
    }
    Apply(s);
    const VertexStream stream{reinterpret_cast<const BYTE*>(s.vertices.data()),
                              sizeof(XyzDiffuseVertex), XyzDiffuseVertex::kFvf};
    if (wholeDraws) {
      raster.Draw(State(), stream, nullptr, s.type, 0, s.primitives);
    } else {
      pipeline_.Draw(State(), stream, s.type, 0, s.primitives, target, &raster);
    }
  }

  static bool IsWhole(const Step& s, const RenderTarget& target) {
    return s.rect == PixelRect{0, 0, target.width, target.height};
  }

  void Run(const std::vector<Step>& steps, const Way& way, TestTarget& out) {
    const RenderTarget target = out.WithDepth();
    pipeline_.SetRasterizer(*way.rasterizer);
    if (way.threads == 0) {
      for (const Step& s : steps) {
        if (s.isClear) {
          FillDirectly(s, target);
        } else {
          Apply(s);
          Draw(s.vertices, s.type, s.primitives, target);
        }
      }
      return;
    }
    const bool wholeDraws = way.chunk >= 0;
    BandRaster raster(target, way.threads,
                      {way.bandRows, std::max(way.chunk, 0), wholeDraws, way.chunkRoom});
    raster.SetRasterizer(*way.rasterizer);
    for (std::size_t k = 0; k < steps.size(); ++k) {
      Record(steps[k], target, raster, wholeDraws);
      // Handed to the workers as the device does after each call, and now and then the
      // pixels are wanted part-way, as a read-back or a present would.
      raster.Submit();
      if (k % 7 == 3) raster.Finish();
    }
    raster.Finish();
  }

  static ::testing::AssertionResult Same(const TestTarget& a, const TestTarget& b) {
    for (int y = 0; y < a.Height(); ++y) {
      for (int x = 0; x < a.Width(); ++x) {
        if (a.ColorAt(x, y) != b.ColorAt(x, y) || a.DepthAt(x, y) != b.DepthAt(x, y)) {
          return ::testing::AssertionFailure()
                 << "at " << x << "," << y << ": colour " << std::hex << a.ColorAt(x, y) << " / "
                 << b.ColorAt(x, y) << ", depth " << std::dec << a.DepthAt(x, y) << " / "
                 << b.DepthAt(x, y);
        }
      }
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(BandEquality, RandomSoupsWithClearsGiveTheSamePixelsAtEveryThreadCount) {
  struct Size {
    int width, height;
  };
  // Sides ending part-way through a block, through a band, and on a band's edge.
  const Size sizes[] = {{37, 29}, {203, 157}, {128, 72}};
  const int bandRows[] = {0, 8, 24};
  int covered = 0;
  for (const Size& size : sizes) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
      const std::vector<Step> steps = Soup(seed, size.width, size.height).Make(30);
      for (const RowShaderTable* rasterizer : {&ChosenRowShaders(), &ReferenceRasterizer()}) {
        TestTarget expected(size.width, size.height, kClearColor);
        Run(steps, {0, 0, rasterizer}, expected);
        ASSERT_TRUE(expected.GuardsIntact());
        covered += expected.CoveredCount();
        for (const int threads : {1, 2, 3, 8}) {
          for (const int rows : bandRows) {
            SCOPED_TRACE(::testing::Message()
                         << size.width << " x " << size.height << ", seed " << seed << ", "
                         << threads << " threads, bands of " << rows << " rows"
                         << (rasterizer == &ReferenceRasterizer() ? ", reference" : ", blocks"));
            TestTarget banded(size.width, size.height, kClearColor);
            Run(steps, {threads, rows, rasterizer}, banded);
            ASSERT_TRUE(banded.GuardsIntact());
            ASSERT_TRUE(Same(expected, banded));
          }
        }
      }
    }
  }
  // The soups draw, not only clear.
  EXPECT_GT(covered, 0);
}

// Clears of the whole target left owed cell by cell, then written as the draws cover them (or
// at the band's end), give the pixels of clears written at once: every depth rule against
// clears to the far plane and nearer, cells crossed by edges, cut short by the target's sides
// or by a triangle's last rows, and clears of one buffer or a rectangle over cells still owed.
TEST_F(BandEquality, FramesOverWholeClearsGiveThePixelsOfClearsWrittenAtOnce) {
  struct Size {
    int width, height;
  };
  const Size sizes[] = {{37, 29}, {203, 157}, {64, 48}};
  int covered = 0;
  for (const Size& size : sizes) {
    for (unsigned seed = 21; seed <= 24; ++seed) {
      const std::vector<Step> steps = Soup(seed, size.width, size.height).MakeFrames(4, 12);
      for (const RowShaderTable* rasterizer : {&ChosenRowShaders(), &ReferenceRasterizer()}) {
        TestTarget expected(size.width, size.height, kClearColor);
        Run(steps, {0, 0, rasterizer}, expected);
        covered += expected.CoveredCount();
        for (const int threads : {1, 2, 3, 8}) {
          for (const int rows : {0, 8}) {
            for (const bool wholeDraws : {false, true}) {
              SCOPED_TRACE(::testing::Message()
                           << size.width << " x " << size.height << ", seed " << seed << ", "
                           << threads << " threads, bands of " << rows << " rows"
                           << (wholeDraws ? ", whole draws" : "")
                           << (rasterizer == &ReferenceRasterizer() ? ", reference" : ", blocks"));
              TestTarget banded(size.width, size.height, kClearColor);
              Run(steps, {threads, rows, rasterizer, wholeDraws ? 0 : -1}, banded);
              ASSERT_TRUE(banded.GuardsIntact());
              ASSERT_TRUE(Same(expected, banded));
            }
          }
        }
      }
    }
  }
  EXPECT_GT(covered, 0);
}

// The shaders of every instruction set, drawing over cells whose clear is still owed, give the
// pixels of clears written at once: here straight through the pipeline, the cells marked and
// settled by hand as the bands do.
TEST_F(BandEquality, EveryInstructionSetShadesOverOwedClearsToTheBit) {
  constexpr int kWidth = 77;
  constexpr int kHeight = 53;
  const std::vector<Step> steps = Soup(61, kWidth, kHeight).MakeFrames(3, 10);
  TestTarget expected(kWidth, kHeight, kClearColor);
  Run(steps, {0, 0, &ChosenRowShaders()}, expected);
  for (const VectorTarget vectors : RunnableVectorTargets()) {
    const PickedVectorTarget picked(vectors);
    pipeline_.TakeChosenVectorTarget();
    TestTarget owed(kWidth, kHeight, kClearColor);
    RenderTarget target = owed.WithDepth();
    ClearedCells cells(kWidth, kHeight, target.depth);
    target.cleared = &cells;
    for (const Step& s : steps) {
      if (!s.isClear) {
        Apply(s);
        Draw(s.vertices, s.type, s.primitives, target);
      } else if (s.color && s.depth && s.rect.left == 0 && s.rect.top == 0 &&
                 s.rect.right == kWidth && s.rect.bottom == kHeight) {
        cells.Mark(target.color, 0, kHeight, s.colorValue, s.depthValue);
      } else {
        cells.Settle(s.rect.left, s.rect.top, s.rect.right - 1, s.rect.bottom - 1);
        FillDirectly(s, target);
      }
    }
    cells.SettleAll();
    EXPECT_TRUE(owed.GuardsIntact()) << VectorTargetName(vectors);
    EXPECT_TRUE(Same(expected, owed)) << VectorTargetName(vectors);
  }
  pipeline_.TakeChosenVectorTarget();
}

// Whatever reads the buffers part-way through a frame finds its clear written, cells the frame
// has not drawn over yet included; the rest of the frame then draws on from what was read.
TEST_F(BandEquality, ReadsPartWayThroughAFrameFindItsClearsWritten) {
  constexpr int kWidth = 83;
  constexpr int kHeight = 61;
  const std::vector<Step> steps = Soup(31, kWidth, kHeight).MakeFrames(3, 9);
  for (const int threads : {1, 2, 3, 8}) {
    TestTarget expected(kWidth, kHeight, kClearColor);
    TestTarget banded(kWidth, kHeight, kClearColor);
    BandRaster raster(banded.WithDepth(), threads, 8);
    for (std::size_t k = 0; k < steps.size(); ++k) {
      Run({steps[k]}, {0, 0, &ChosenRowShaders()}, expected);
      Record(steps[k], banded.WithDepth(), raster);
      raster.Submit();
      if (k % 3 != 1) continue;
      raster.Finish();
      ASSERT_TRUE(Same(expected, banded)) << threads << " threads, after step " << k;
    }
    raster.Finish();
    EXPECT_TRUE(Same(expected, banded)) << threads << " threads";
  }
}

// Copies of the colour buffer, into a window's memory or as the carry-over into the next
// buffer drawn, copy the clears as written; and a clear owed to one buffer is still written
// there when the next buffer is cleared.
TEST_F(BandEquality, CopiesAndTheNextColourBufferFindClearsWritten) {
  constexpr int kWidth = 70;
  constexpr int kHeight = 45;
  const std::vector<Step> first = Soup(41, kWidth, kHeight).MakeFrames(1, 4);
  const std::vector<Step> second = Soup(42, kWidth, kHeight).Make(5);
  for (const bool clearSecond : {false, true}) {
    // Worked out without the bands: the first frame, then the second over it (or over a
    // clear of its own).
    TestTarget firstFrame(kWidth, kHeight, kClearColor);
    Run(first, {0, 0, &ChosenRowShaders()}, firstFrame);
    TestTarget secondFrame = firstFrame;
    std::vector<Step> secondSteps = second;
    if (clearSecond) secondSteps.insert(secondSteps.begin(), first.front());
    Run(secondSteps, {0, 0, &ChosenRowShaders()}, secondFrame);
    for (const int threads : {1, 2, 8}) {
      SCOPED_TRACE(::testing::Message()
                   << threads << " threads" << (clearSecond ? ", second frame cleared" : ""));
      TestTarget a(kWidth, kHeight, kClearColor);
      TestTarget b(kWidth, kHeight, 0x00ABCDEFu);
      std::vector<std::uint32_t> copied(static_cast<std::size_t>(kWidth) * kHeight);
      BandRaster raster(a.WithDepth(), threads, 8);
      for (const Step& s : first) Record(s, a.WithDepth(), raster);
      raster.CopyColor(a.WithDepth().color, copied.data());
      raster.SubmitAll();
      raster.SetColorTarget(b.WithDepth().color);
      // The first frame is copied in before anything but a whole colour clear touches colour.
      bool owed = true;
      for (const Step& s : secondSteps) {
        const bool colorClear = s.isClear && s.color;
        if (owed && (!s.isClear || (colorClear && !IsWhole(s, b.WithDepth())))) {
          raster.CopyColor(a.WithDepth().color, b.WithDepth().color);
        }
        if (!s.isClear || colorClear) owed = false;
        Record(s, b.WithDepth(), raster);
      }
      raster.Finish();
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const std::size_t at = static_cast<std::size_t>(y) * kWidth + x;
          ASSERT_EQ(copied[at], firstFrame.ColorAt(x, y)) << "copy at " << x << "," << y;
          ASSERT_EQ(a.ColorAt(x, y), firstFrame.ColorAt(x, y)) << "first at " << x << "," << y;
          ASSERT_EQ(b.ColorAt(x, y), secondFrame.ColorAt(x, y)) << "second at " << x << "," << y;
          // One depth buffer serves both colour buffers.
          ASSERT_EQ(a.DepthAt(x, y), secondFrame.DepthAt(x, y)) << "depth at " << x << "," << y;
        }
      }
    }
  }
}

// A clear owed to one colour buffer is written there, not into the next buffer drawn into,
// however that one's drawing starts: drawn over as it is, or cleared whole itself.
TEST_F(BandEquality, ClearsOwedToOneColourBufferStayWithIt) {
  constexpr int kWidth = 66;
  constexpr int kHeight = 40;
  // A clear and a few draws, so that cells they leave are still owed at the switch.
  Soup soup(51, kWidth, kHeight);
  std::vector<Step> first = soup.MakeFrames(1, 0);
  for (const Step& s : soup.Make(6)) {
    if (!s.isClear) first.push_back(s);
  }
  TestTarget firstFrame(kWidth, kHeight, kClearColor);
  Run(first, {0, 0, &ChosenRowShaders()}, firstFrame);
  const std::vector<Step> second = Soup(52, kWidth, kHeight).MakeFrames(1, 3);
  for (const bool clearSecond : {false, true}) {
    for (const int threads : {1, 3}) {
      TestTarget a(kWidth, kHeight, kClearColor);
      TestTarget b(kWidth, kHeight, 0x00ABCDEFu);
      BandRaster raster(a.WithDepth(), threads, 8);
      for (const Step& s : first) Record(s, a.WithDepth(), raster);
      raster.SetColorTarget(b.WithDepth().color);
      for (std::size_t k = clearSecond ? 0 : 1; k < second.size(); ++k)
        Record(second[k], b.WithDepth(), raster);
      raster.Finish();
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          ASSERT_EQ(a.ColorAt(x, y), firstFrame.ColorAt(x, y))
              << threads << " threads" << (clearSecond ? ", second cleared" : "") << ", at " << x
              << "," << y;
        }
      }
    }
  }
}

// Whole draws recorded and their geometry run by the workers in chunks: lists split after
// every primitive and after a few, strips split at even primitives with tails of either
// parity, fans whole, and the default chunks; each chunk's triangles drawn in submission
// order on every band. The soups change the draw state between draws, which the recorded
// draws must not see.
TEST_F(BandEquality, DrawsRunInChunksByTheWorkersGiveTheSamePixels) {
  struct Size {
    int width, height;
  };
  const Size sizes[] = {{37, 29}, {203, 157}};
  // Primitives a chunk and room for its triangles (0: the defaults); with room for one
  // triangle, most chunks overflow and their bands run their geometry again.
  struct Chunking {
    int primitives, room;
  };
  const Chunking chunkings[] = {{1, 0}, {2, 0}, {5, 0}, {0, 0}, {3, 1}};
  int covered = 0;
  for (const Size& size : sizes) {
    for (unsigned seed = 11; seed <= 13; ++seed) {
      Soup soup(seed, size.width, size.height);
      std::vector<Step> steps = soup.Make(30);
      // Clipped into fans of pieces.
      const std::vector<Step> clipped = soup.MakeClipped(4);
      steps.insert(steps.begin() + 10, clipped.begin(), clipped.end());
      for (const RowShaderTable* rasterizer : {&ChosenRowShaders(), &ReferenceRasterizer()}) {
        TestTarget expected(size.width, size.height, kClearColor);
        Run(steps, {0, 0, rasterizer}, expected);
        covered += expected.CoveredCount();
        for (const int threads : {1, 2, 3, 8}) {
          for (std::size_t c = 0; c < std::size(chunkings); ++c) {
            // Bands of the default height and of one block, in turn.
            const int rows = c % 2 == 0 ? 0 : 8;
            SCOPED_TRACE(::testing::Message()
                         << size.width << " x " << size.height << ", seed " << seed << ", "
                         << threads << " threads, chunks of " << chunkings[c].primitives
                         << " with room " << chunkings[c].room << ", bands of " << rows << " rows"
                         << (rasterizer == &ReferenceRasterizer() ? ", reference" : ", blocks"));
            TestTarget banded(size.width, size.height, kClearColor);
            Run(steps, {threads, rows, rasterizer, chunkings[c].primitives, chunkings[c].room}, banded);
            ASSERT_TRUE(banded.GuardsIntact());
            ASSERT_TRUE(Same(expected, banded));
          }
        }
      }
    }
  }
  EXPECT_GT(covered, 0);
}

// Clears alone, checked against values worked out here: only the rectangles' pixels change,
// and only in the buffers asked for.
TEST_F(BandEquality, ClearsOfRectanglesTouchOnlyTheirPixelsOnEveryBand) {
  constexpr int kWidth = 150;
  constexpr int kHeight = 90;
  for (const int threads : {1, 3, 8}) {
    TestTarget target(kWidth, kHeight, kClearColor, 0x0101);
    BandRaster raster(target.WithDepth(), threads, 16);
    raster.Clear({5, 7, 70, 33}, false, true, false, 0x00AA0000u, 0);
    raster.Clear({60, 20, 150, 90}, false, false, true, 0, 0x7777);
    raster.Clear({64, 16, 65, 17}, false, true, true, 0x000000BBu,
                 0x4242);                                               // one pixel on a corner
    raster.Clear({10, 10, 10, 50}, false, true, true, 0x00FFFFFFu, 0);  // empty
    raster.Finish();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        std::uint32_t color = kClearColor;
        std::uint16_t depth = 0x0101;
        if (x >= 5 && x < 70 && y >= 7 && y < 33) color = 0x00AA0000u;
        if (x >= 60 && y >= 20) depth = 0x7777;
        if (x == 64 && y == 16) {
          color = 0x000000BBu;
          depth = 0x4242;
        }
        ASSERT_EQ(target.ColorAt(x, y), color) << threads << " threads at " << x << "," << y;
        ASSERT_EQ(target.DepthAt(x, y), depth) << threads << " threads at " << x << "," << y;
      }
    }
    EXPECT_TRUE(target.GuardsIntact());
  }
}

// A draw taken back is as if never made, while what was recorded before it stays.
TEST_F(BandEquality, RollingBackForgetsOnlyWhatWasRecordedSinceTheMark) {
  const std::vector<Step> steps = Soup(9, 100, 80).Make(12);
  TestTarget expected(100, 80, kClearColor);
  Run(steps, {0, 0, &ChosenRowShaders()}, expected);

  std::vector<Step> firstHalf(steps.begin(), steps.begin() + 6);
  TestTarget halfExpected(100, 80, kClearColor);
  Run(firstHalf, {0, 0, &ChosenRowShaders()}, halfExpected);
  for (const bool wholeDraws : {false, true}) {
    TestTarget banded(100, 80, kClearColor);
    BandRaster raster(banded.WithDepth(), 3, {16, 2, true});
    for (const Step& s : firstHalf) Record(s, banded.WithDepth(), raster, wholeDraws);
    const BandRaster::Mark mark = raster.Marked();
    raster.Clear({0, 0, 100, 80}, true, true, true, 0x00FF00FFu, 0);
    for (const Step& s : steps) {
      if (!s.isClear) Record(s, banded.WithDepth(), raster, true);
    }
    raster.Rollback(mark);
    raster.Finish();
    EXPECT_TRUE(Same(halfExpected, banded)) << (wholeDraws ? "whole draws" : "triangles");
  }
}

}  // namespace
}  // namespace swd3d::pipeline_test
