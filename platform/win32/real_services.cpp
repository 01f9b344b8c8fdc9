// Placeholder until the real backing lands.
#include "platform/win32/services.h"

namespace win32 {
namespace {
class Placeholder final : public Services {
 public:
  DWORD GetTickCount() override { return 0; }
  int MessageBoxA(HWND, const char*, const char*, UINT) override { return IDOK; }
  HMODULE LoadLibraryA(const char*) override { return nullptr; }
  FARPROC GetProcAddress(HMODULE, const char*) override { return nullptr; }
  BOOL FreeLibrary(HMODULE) override { return FALSE; }
};
}  // namespace
Services& RealServices() {
  static Placeholder services;
  return services;
}
}  // namespace win32
