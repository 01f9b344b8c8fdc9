// Turns any byte string into a sequence of calls against the software runtime, drawing into
// windows in memory, and gives every reference back at the end. Shared by the fuzz target and
// the regression tests that replay what it found.
//
// Input layout: a header (two window sizes, the teardown order), then operations, each an
// opcode byte (modulo Op::Count) followed by its arguments as argument_choices.h reads them.
// Root object and device 0 on window 0 are made before the first operation, the way the
// program makes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

enum class Op : std::uint8_t {
  CreateDevice,
  ReleaseDevice,
  ReleaseRoot,
  GetAdapterDisplayMode,
  CreateVertexBuffer,
  ReleaseBuffer,
  AddRef,
  Release,
  Lock,
  Poke,
  Unlock,
  SetStreamSource,
  SetVertexShader,
  Clear,
  BeginScene,
  EndScene,
  Present,
  SetRenderState,
  GetRenderState,
  SetTransform,
  GetTransform,
  SetMaterial,
  SetLight,
  LightEnable,
  DrawPrimitive,
  ResizeWindow,
  StopAccepting,
  Count
};

// Header bits choosing the teardown order.
inline constexpr std::uint8_t kTeardownBuffersFirst = 1;
inline constexpr std::uint8_t kTeardownRootFirst = 2;

// Slots the operations address, each chosen by a byte modulo its count.
inline constexpr int kDeviceSlots = 2;
inline constexpr int kBufferSlots = 4;
inline constexpr int kWindows = 2;
// Larger vertex buffers only slow the search down; the range checks are reached with offsets
// and counts, which stay unbounded.
inline constexpr unsigned kMaxBufferBytes = 32 * 1024;
inline constexpr int kMaxOperations = 4096;

struct Outcome {
  int calls = 0;  // runtime calls made
  int drawsAccepted = 0;
  int presentsAccepted = 0;
  int framesWithPicture = 0;  // shown frames holding more than one colour
  int locksAccepted = 0;
  long objectsLeft = 0;  // runtime objects alive after every reference was given back
  std::vector<std::string> violations;  // broken promises of the runtime's interface

  bool Clean() const { return objectsLeft == 0 && violations.empty(); }
};

Outcome RunCallSequence(const std::uint8_t* data, std::size_t size);

// The outcome as lines of text, for reports.
std::string Describe(const Outcome& outcome);

}  // namespace fuzz
