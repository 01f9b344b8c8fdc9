#include "device/d3d8_runtime.h"

#include "platform/win32/services.h"

namespace {
constexpr const char* kRuntimeName = "D3d8.dll";
constexpr const char* kEntryPointName = "Direct3DCreate8";

HMODULE runtimeLibrary = nullptr;
Direct3DCreate8Proc createEntry = nullptr;
std::string loadError;

std::string Reason(const std::string& detail) {
  return detail.empty()          ? std::string("no reason given\n")
         : detail.back() == '\n' ? detail
                                 : detail + "\n";
}
}  // namespace

bool LoadDirect3DRuntime() {
  UnloadDirect3DRuntime();
  loadError.clear();
  runtimeLibrary = LoadLibraryA(kRuntimeName);
  if (!runtimeLibrary) {
    loadError =
        std::string(kRuntimeName) + " was not loaded:\n" + Reason(win32::LastLibraryError());
    return false;
  }
  createEntry =
      reinterpret_cast<Direct3DCreate8Proc>(GetProcAddress(runtimeLibrary, kEntryPointName));
  if (!createEntry) {
    loadError = std::string(kRuntimeName) + " has no " + kEntryPointName + ": " +
                Reason(win32::LastLibraryError());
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

const std::string& Direct3DRuntimeLoadError() {
  return loadError;
}
