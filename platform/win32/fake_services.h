// Scripted system services for tests: a settable tick counter, recorded message boxes and a
// table of libraries with their exported functions.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/services.h"

namespace win32 {

class FakeServices final : public Services {
 public:
  struct Box {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
  };

  // Installs itself for the lifetime of the object.
  FakeServices();
  ~FakeServices() override;
  FakeServices(const FakeServices&) = delete;
  FakeServices& operator=(const FakeServices&) = delete;

  DWORD GetTickCount() override;
  int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) override;
  HMODULE LoadLibraryA(const char* name) override;
  FARPROC GetProcAddress(HMODULE module, const char* name) override;
  BOOL FreeLibrary(HMODULE module) override;

  // The tick counter: read as `tick`, then advanced by `step` after every read.
  DWORD tick = 0;
  DWORD step = 0;

  // Shown boxes, oldest first; `OnMessageBox` runs while a box is "showing".
  std::vector<Box> boxes;
  std::function<void(const Box&)> OnMessageBox;

  // Libraries that can be loaded, by name, with their exports.
  void AddLibrary(const std::string& name, std::map<std::string, FARPROC> exports);
  int LoadedCount() const { return loaded_; }
  std::vector<std::string> loadRequests;

 private:
  Services* previous_;
  std::map<std::string, std::map<std::string, FARPROC>> libraries_;
  int loaded_ = 0;
};

}  // namespace win32
