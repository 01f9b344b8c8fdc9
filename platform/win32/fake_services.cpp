/*
 * Answers service calls from maps and counters held in the object and records what was asked. The
 * constructor keeps the services it replaced and the destructor puts them back, so nested fakes
 * must end in reverse order.
 */
#include "platform/win32/fake_services.h"

// A loaded fake library is the entry of its export table.
struct LoadedLibrary {
  const std::map<std::string, FARPROC>* exports;
};

namespace win32 {

FakeServices::FakeServices() : previous_(InstallServices(this)) {}

FakeServices::~FakeServices() {
  InstallServices(previous_);
}

DWORD FakeServices::GetTickCount() {
  const DWORD now = tick;
  // With tick 100 and step 16, successive reads give 100, 116, 132.
  tick += step;
  return now;
}

int FakeServices::MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  boxes.push_back(Box{owner, text ? text : "", caption ? caption : "", type});
  if (OnMessageBox) OnMessageBox(boxes.back());
  return IDOK;
}

void FakeServices::AddLibrary(const std::string& name, std::map<std::string, FARPROC> exports) {
  libraries_[name] = std::move(exports);
}

HMODULE FakeServices::LoadLibraryA(const char* name) {
  loadRequests.push_back(name ? name : "");
  auto found = libraries_.find(name ? name : "");
  if (found == libraries_.end()) return nullptr;
  ++loaded_;
  // The handle points into a map node, which stays put when other libraries are added; each load
  // makes its own handle, which FreeLibrary deletes.
  return new LoadedLibrary{&found->second};
}

FARPROC FakeServices::GetProcAddress(HMODULE module, const char* name) {
  if (!module || !name) return nullptr;
  auto found = module->exports->find(name);
  return found == module->exports->end() ? nullptr : found->second;
}

BOOL FakeServices::FreeLibrary(HMODULE module) {
  if (!module) return FALSE;
  --loaded_;
  delete module;
  return TRUE;
}

}  // namespace win32
