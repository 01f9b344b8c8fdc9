/*
 * Functions with the platform's names forward to one process-wide backing, looked up afresh on
 * each call, so a replacement takes effect from the next call on.
 */
#include "platform/win32/services.h"

namespace win32 {
namespace {
Services* installed = nullptr;
Services& Current() {
  return installed ? *installed : RealServices();
}
}  // namespace

Services* InstallServices(Services* services) {
  // Null here stands for the real system, so handing the returned value back later restores
  // exactly what was installed.
  Services* previous = installed;
  installed = services;
  return previous;
}

std::string LastLibraryError() {
  return Current().LastLibraryError();
}

}  // namespace win32

DWORD GetTickCount() {
  return win32::Current().GetTickCount();
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  return win32::Current().MessageBoxA(owner, text, caption, type);
}

HMODULE LoadLibraryA(const char* name) {
  return win32::Current().LoadLibraryA(name);
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  return win32::Current().GetProcAddress(module, name);
}

BOOL FreeLibrary(HMODULE module) {
  return win32::Current().FreeLibrary(module);
}
