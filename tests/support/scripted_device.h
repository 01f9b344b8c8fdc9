// A scripted Direct3D runtime for tests: records every call in order, fails a chosen call with a
// chosen code, and counts references so leaks and double releases show.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device/d3d8.h"

namespace scripted {

class Runtime {
 public:
  // Becomes the runtime that `Create` serves, for its lifetime.
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The library entry point, to be exported as "Direct3DCreate8".
  static IDirect3D8* Create(UINT sdkVersion);

  // Makes `call` (a method name such as "Clear", or "Direct3DCreate8") fail with `code` after
  // `skip` successful calls; the failure repeats `times` times (-1: from then on).
  void FailOn(const std::string& call, HRESULT code, int skip = 0, int times = -1);

  // Calls in order, each as "Name" or "Name(arg,arg)".
  std::vector<std::string> log;
  // Calls of one name, as logged.
  std::vector<std::string> Calls(const std::string& name) const;
  int Count(const std::string& name) const;
  void ClearLog() { log.clear(); }

  // Arguments kept for inspection.
  std::vector<D3DMATRIX> transforms;  // every SetTransform matrix, in order
  std::vector<D3DMATERIAL8> materials;
  std::map<DWORD, D3DLIGHT8> lights;
  std::map<DWORD, DWORD> renderStates;
  D3DPRESENT_PARAMETERS presentParameters{};
  HWND focusWindow = nullptr;
  std::vector<BYTE> vertexData;  // contents of the last vertex buffer, updated at Unlock
  // A failed Lock still hands out this memory, filled with 0xCD, so that a caller writing
  // through the pointer of a failed Lock shows.
  std::vector<BYTE> failedLockMemory;

  // References: objects made, objects freed, and releases of an object already at zero.
  int created = 0;
  int freed = 0;
  int overReleases = 0;
  int Live() const { return created - freed; }

  // Implementation hooks for the scripted objects.
  HRESULT Enter(const std::string& entry, const std::string& name);
  static Runtime* current;

 private:
  struct Failure {
    HRESULT code;
    int skip;
    int times;
  };
  std::map<std::string, Failure> failures_;
};

}  // namespace scripted
