// Frames of unlit clip-space triangles written as strings of steps, for the suites that draw
// the same sequences on different ways of drawing and compare what is shown. The steps every
// suite shares, inside the scene:
//   C  clear colour and depth whole         c  clear colour whole through a rectangle past it
//   p  clear part of the colour             q  clear colour and depth a row short of whole
//   z  clear depth only                     x  a colour clear refused as invalid (stencil)
//   d  draw two triangles                   l  rewrite the vertex colours through Lock
// A suite adds steps of its own (where it presents, what the window does) around these.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "device/d3d8.h"
#include "tests/support/clip_space_triangles.h"

namespace test_support {

// The triangles with every colour turned by `turn` (0 leaves them as they are).
struct TurnedTriangles {
  ClipSpaceVertex vertices[std::size(kClipTriangles)];

  explicit TurnedTriangles(DWORD turn) {
    std::memcpy(vertices, kClipTriangles, sizeof(vertices));
    for (ClipSpaceVertex& v : vertices) v.color ^= 0x00135713u * turn;
  }
};

enum class StepOutcome {
  kDone,
  kNotShared,   // not one of the shared steps: the suite's own, or none at all
  kNotRefused,  // the invalid clear was accepted
};

// Step number `position` of frame `frame` (both from 0) on a `width` x `height` target; the
// colours it clears to depend on both, so that no two steps draw alike. `rewrite(turn)` puts
// TurnedTriangles(turn) into the vertex buffer.
template <typename Rewrite>
StepOutcome RunSharedStep(IDirect3DDevice8* device, char step, std::size_t frame,
                          std::size_t position, int width, int height, Rewrite&& rewrite) {
  const DWORD color = 0x00102030u * static_cast<DWORD>(frame + 1) + static_cast<DWORD>(position);
  switch (step) {
    case 'C':
      device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0);
      return StepOutcome::kDone;
    case 'c': {
      const D3DRECT past{-3, -2, width + 5, height + 1};
      device->Clear(1, &past, D3DCLEAR_TARGET, color, 0.0f, 0);
      return StepOutcome::kDone;
    }
    case 'p': {
      const D3DRECT part{5, 7, width - 10, height - 15};
      device->Clear(1, &part, D3DCLEAR_TARGET, color, 0.0f, 0);
      return StepOutcome::kDone;
    }
    case 'q': {
      const D3DRECT rowShort{0, 0, width, height - 1};
      device->Clear(1, &rowShort, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0);
      return StepOutcome::kDone;
    }
    case 'z':
      device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.6f, 0);
      return StepOutcome::kDone;
    case 'x':
      return device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, color, 1.0f, 0) ==
                     D3DERR_INVALIDCALL
                 ? StepOutcome::kDone
                 : StepOutcome::kNotRefused;
    case 'd':
      device->DrawPrimitive(D3DPT_TRIANGLELIST,
                            static_cast<UINT>(3 * ((frame + position) % kClipTriangleCount)), 2);
      return StepOutcome::kDone;
    case 'l':
      rewrite(static_cast<DWORD>(frame + 1));
      return StepOutcome::kDone;
    default:
      return StepOutcome::kNotShared;
  }
}

struct FrameSequence {
  const char* name;
  std::vector<std::string> frames;
};

// Sequences of the shared steps that every suite draws, followed by `own`, the suite's own.
// Each starts and ends with frames the program's way (a whole clear, then a draw), so that the
// rest are drawn over or after a frame a window may still hold.
inline std::vector<FrameSequence> SharedSequencesAnd(std::initializer_list<FrameSequence> own) {
  std::vector<FrameSequence> sequences{
      {"the program's way", {"Cd", "Cdd", "Cd", "Cd"}},
      {"drawn over the frame before", {"Cd", "d", "dd", "Cd", "pd", "Cd", "zd", "Cpd", "Cd"}},
      {"drawing nothing", {"Cd", "", "", "Cd", "", "d", "", "Cd"}},
      {"clears that are not the frame's first", {"Cd", "dCd", "Cd", "zCd", "pCd", "Cd"}},
      {"clears almost or past whole", {"Cd", "qd", "Cd", "cd", "cdq", "Cd"}},
      {"invalid colour clears", {"Cd", "xd", "Cd", "xCd", "Cxd", "Cd"}},
      {"vertices rewritten between frames", {"Cd", "lCd", "ld", "Cld", "Cd"}},
  };
  sequences.insert(sequences.end(), own);
  return sequences;
}

}  // namespace test_support
