#include "device/d3d8_runtime.h"

#include "platform/win32/services.h"

namespace {
HMODULE runtimeLibrary = nullptr;
Direct3DCreate8Proc createEntry = nullptr;
}  // namespace

bool LoadDirect3DRuntime() {
  UnloadDirect3DRuntime();
  runtimeLibrary = LoadLibraryA("D3d8.dll");
  if (runtimeLibrary) {
    createEntry =
        reinterpret_cast<Direct3DCreate8Proc>(GetProcAddress(runtimeLibrary, "Direct3DCreate8"));
  }
  return createEntry != nullptr;
}

void UnloadDirect3DRuntime() {
  createEntry = nullptr;
  if (runtimeLibrary) FreeLibrary(runtimeLibrary);
  runtimeLibrary = nullptr;
}

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  return createEntry ? createEntry(sdkVersion) : nullptr;
}
