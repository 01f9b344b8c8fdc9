// Placeholder until the SDL backing lands.
#include "platform/vcl/backend.h"
namespace vcl {
std::unique_ptr<Backend> CreateSdlBackend(std::string& error) {
  error = "no SDL backend yet";
  return nullptr;
}
}  // namespace vcl
