/*
 * Forwards timing and library calls to the real system services and turns a message box into a
 * line of text plus a flag, which the renderer reads to avoid reporting a failure twice.
 */
#include "app/render_frames/headless.h"

#include <cstdio>

namespace render_frames {

// The services in place before are kept so that the destructor can put them back.
HeadlessServices::HeadlessServices()
    : real_(win32::RealServices()), previous_(win32::InstallServices(this)) {}

HeadlessServices::~HeadlessServices() {
  win32::InstallServices(previous_);
}

DWORD HeadlessServices::GetTickCount() {
  return real_.GetTickCount();
}

// Answers IDOK at once, so nothing waits for a user. The flag is never cleared.
int HeadlessServices::MessageBoxA(HWND, const char* text, const char* caption, UINT) {
  boxShown_ = true;
  std::fprintf(stderr, "render_frames: %s: %s\n", caption ? caption : "", text ? text : "");
  return IDOK;
}

HMODULE HeadlessServices::LoadLibraryA(const char* name) {
  return real_.LoadLibraryA(name);
}

FARPROC HeadlessServices::GetProcAddress(HMODULE module, const char* name) {
  return real_.GetProcAddress(module, name);
}

BOOL HeadlessServices::FreeLibrary(HMODULE module) {
  return real_.FreeLibrary(module);
}

std::string HeadlessServices::LastLibraryError() {
  return real_.LastLibraryError();
}

}  // namespace render_frames
