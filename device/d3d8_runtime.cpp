#include "device/d3d8_runtime.h"

#include "platform/win32/library_loading.h"
#include "platform/win32/services.h"

namespace {
constexpr const char* kRuntimeName = "D3d8.dll";
constexpr const char* kEntryPointName = "Direct3DCreate8";

HMODULE runtimeLibrary = nullptr;
Direct3DCreate8Proc createEntry = nullptr;
std::string loadError;

// The file the name stands for on this system, which is what a user can look for.
std::string RuntimeFileName() {
  return win32::SharedLibraryFileName(kRuntimeName).value_or(kRuntimeName);
}

// The loader's report, ended by a newline; its own lines are kept as they are.
std::string Lines(const std::string& detail) {
  if (detail.empty()) return "\n";
  return detail.back() == '\n' ? detail : detail + "\n";
}
}  // namespace

bool LoadDirect3DRuntime() {
  UnloadDirect3DRuntime();
  loadError.clear();
  runtimeLibrary = LoadLibraryA(kRuntimeName);
  if (!runtimeLibrary) {
    const std::string tried = win32::LastLibraryError();
    loadError = "the runtime library " + RuntimeFileName() + " could not be loaded." +
                (tried.empty() ? "\n" : " Files tried:\n" + Lines(tried));
    return false;
  }
  createEntry =
      reinterpret_cast<Direct3DCreate8Proc>(GetProcAddress(runtimeLibrary, kEntryPointName));
  if (!createEntry) {
    loadError = "the runtime library " + RuntimeFileName() + " has no " + kEntryPointName + ": " +
                Lines(win32::LastLibraryError());
  }
  return createEntry != nullptr;
}

// Objects the runtime created run code inside this library, so release them before calling this.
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
