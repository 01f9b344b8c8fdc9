// The real system behind the services: monotonic clock, message box, the dynamic loader.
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
    lastLibraryError_.clear();
    const std::optional<std::string> fileName = name ? SharedLibraryFileName(name) : std::nullopt;
    if (!fileName) {
      lastLibraryError_ = "not a library name the program loads";
      return nullptr;
    }
    LibraryLoad load = OpenLibrary(*fileName);
    if (!load.handle) {
      lastLibraryError_ = DescribeAttempts(load.attempts);
      return nullptr;
    }
    return AsModule(new DynamicLibrary{load.handle});
  }

  FARPROC GetProcAddress(HMODULE module, const char* name) override {
    lastLibraryError_.clear();
    if (!module || !name) return nullptr;
    dlerror();
    auto* entry = reinterpret_cast<FARPROC>(dlsym(AsLibrary(module)->handle, name));
    if (!entry) {
      const char* error = dlerror();
      lastLibraryError_ = error ? error : std::string(name) + " is a null symbol";
    }
    return entry;
  }

  std::string LastLibraryError() override { return lastLibraryError_; }

  BOOL FreeLibrary(HMODULE module) override {
    if (!module) return FALSE;
    DynamicLibrary* library = AsLibrary(module);
    const bool closed = dlclose(library->handle) == 0;
    delete library;
    return closed ? TRUE : FALSE;
  }

 private:
  std::string lastLibraryError_;
};

}  // namespace

Services& RealServices() {
  static SystemServices services;
  return services;
}

}  // namespace win32
