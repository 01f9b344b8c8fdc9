// One decoded call sequence: the windows, the runtime objects it holds with their reference
// counts, and what it may expect of them. Each operation reads its own arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "device/d3d8.h"
#include "platform/win32/memory_window.h"
#include "tests/fuzz/byte_reader.h"
#include "tests/fuzz/call_sequence.h"

namespace fuzz {

struct DeviceSlot {
  IDirect3DDevice8* device = nullptr;
  int extraReferences = 0;
  int window = 0;  // where its frames go unless a Present names another
  UINT width = 0;  // back buffer, as the runtime reported it
  UINT height = 0;
  bool lost = false;
  std::optional<std::uint32_t> clearedTo;  // the whole back buffer holds this colour
};

struct BufferSlot {
  IDirect3DVertexBuffer8* buffer = nullptr;
  int extraReferences = 0;
  UINT length = 0;
  BYTE* locked = nullptr;
  UINT lockedBytes = 0;
};

class Session {
 public:
  Session(ByteReader& in, Outcome& outcome);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void Run();

 private:
  void Perform(Op op);

  // Objects and references (session_objects.cpp).
  void CreateDevice(int slot, int focusWindow, D3DPRESENT_PARAMETERS parameters, UINT adapter,
                    D3DDEVTYPE type, DWORD behavior);
  void CreateDeviceFromInput();
  void ReleaseDevice(int slot);
  void ReleaseRoot();
  void GetAdapterDisplayMode();
  void CreateVertexBuffer();
  void ReleaseBuffer(int slot);
  void AddRef();
  void ReleaseExtra();
  void ReleaseEverything();

  // Vertex memory (session_memory.cpp).
  void Lock();
  void Poke();
  void Unlock();

  // State and drawing (session_frame.cpp).
  void SetStreamSource();
  void SetVertexShader();
  void Clear();
  void BeginScene();
  void EndScene();
  void Present();
  void SetRenderState();
  void GetRenderState();
  void SetTransform();
  void GetTransform();
  void SetMaterial();
  void SetLight();
  void LightEnable();
  void DrawPrimitive();
  void ResizeWindow();
  void StopAccepting();

  // Checks (session.cpp).
  HRESULT Called(const char* call, HRESULT result);
  void Violation(const std::string& what);
  DeviceSlot* ReadDevice();
  BufferSlot& ReadBuffer();
  int ReadWindow();

  ByteReader& in_;
  Outcome& outcome_;
  int operation_ = 0;
  std::uint8_t teardown_ = 0;
  int deviceRequests_ = 0;  // devices asked for so far: each draws on a thread count of its own
  MemoryWindow windows_[kWindows];
  bool refusing_[kWindows] = {};
  IDirect3D8* root_ = nullptr;
  DeviceSlot devices_[kDeviceSlots];
  BufferSlot buffers_[kBufferSlots];
};

}  // namespace fuzz
