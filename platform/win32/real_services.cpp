// The real system behind the services: monotonic clock, SDL message box, the dynamic loader.
#include <dlfcn.h>
#include <time.h>

#include "platform/win32/library_loading.h"
#include "platform/win32/message_box.h"
#include "platform/win32/native_window.h"
#include "platform/win32/services.h"

namespace win32 {
namespace {

// What an HMODULE points to here. The fake services define the opaque LoadedLibrary for their
// own libraries, so the real ones use a type of their own and only pass through HMODULE.
struct DynamicLibrary {
  void* handle;
};

HMODULE AsModule(DynamicLibrary* library) {
  return reinterpret_cast<HMODULE>(library);
}
DynamicLibrary* AsLibrary(HMODULE module) {
  return reinterpret_cast<DynamicLibrary*>(module);
}

class SystemServices final : public Services {
 public:
  // Milliseconds of the monotonic clock; the truncation to 32 bits makes it wrap like the
  // system tick counter (about every 49.7 days).
  DWORD GetTickCount() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto milliseconds = static_cast<unsigned long long>(now.tv_sec) * 1000ull +
                              static_cast<unsigned long long>(now.tv_nsec) / 1000000ull;
    return static_cast<DWORD>(milliseconds);
  }

  // Every box the program shows is MB_OK, so the type adds nothing to the one "OK" button.
  int MessageBoxA(HWND owner, const char* text, const char* caption, UINT) override {
    auto* window = owner ? static_cast<SDL_Window*>(owner->SystemWindow()) : nullptr;
    return ShowModalMessageBox(window, text, caption);
  }

  HMODULE LoadLibraryA(const char* name) override {
    if (!name) return nullptr;
    const std::optional<std::string> fileName = SharedLibraryFileName(name);
    if (!fileName) return nullptr;
    void* handle = OpenRuntimeLibrary(*fileName);
    return handle ? AsModule(new DynamicLibrary{handle}) : nullptr;
  }

  FARPROC GetProcAddress(HMODULE module, const char* name) override {
    if (!module || !name) return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(AsLibrary(module)->handle, name));
  }

  BOOL FreeLibrary(HMODULE module) override {
    if (!module) return FALSE;
    DynamicLibrary* library = AsLibrary(module);
    const bool closed = dlclose(library->handle) == 0;
    delete library;
    return closed ? TRUE : FALSE;
  }
};

}  // namespace

Services& RealServices() {
  static SystemServices services;
  return services;
}

}  // namespace win32
