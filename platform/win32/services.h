// The system services the program calls: tick counter, message box and library loading.
// Each call goes to the installed backing: the real system by default, a scripted fake in tests.
#pragma once

#include <string>

#include "win32_types.h"

namespace win32 {

class Services {
 public:
  virtual ~Services() = default;
  virtual DWORD GetTickCount() = 0;
  virtual int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) = 0;
  virtual HMODULE LoadLibraryA(const char* name) = 0;
  virtual FARPROC GetProcAddress(HMODULE module, const char* name) = 0;
  virtual BOOL FreeLibrary(HMODULE module) = 0;
  // Why the last LoadLibraryA or GetProcAddress failed, as the platform keeps a last error:
  // each file tried and what refused it. Empty when the last one succeeded or nothing is known.
  virtual std::string LastLibraryError() { return {}; }
};

// The real system: monotonic clock, message box (standard error where none can be shown),
// the dynamic loader.
Services& RealServices();

// Installs `services` for every later call; nullptr goes back to the real system.
// Returns the backing that was installed before.
Services* InstallServices(Services* services);

// The installed backing's LastLibraryError.
std::string LastLibraryError();

}  // namespace win32

DWORD GetTickCount();
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
HMODULE LoadLibraryA(const char* name);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
