// A stand-in for the Vulkan loader, loaded by SDL alone and never asked for a Vulkan instance.
// SDL 2's Wayland driver gives every window an EGL surface, which loads the GL driver (tens of
// megabytes and a thread per core), unless the window is made for Vulkan; a window made for
// Vulkan only needs a loader that names the Wayland surface extensions. Frames reach such a
// window through shared memory all the same (wayland_shm_presenter.h).
#include <cstdint>
#include <cstring>

namespace {

// The layout of VkExtensionProperties.
struct ExtensionProperties {
  char extensionName[256];
  std::uint32_t specVersion;
};

constexpr int kSuccess = 0;     // VK_SUCCESS
constexpr int kIncomplete = 5;  // VK_INCOMPLETE

constexpr const char* kExtensions[] = {"VK_KHR_surface", "VK_KHR_wayland_surface"};
constexpr std::uint32_t kExtensionCount = 2;

extern "C" int EnumerateInstanceExtensionProperties(const char* layer, std::uint32_t* count,
                                                    ExtensionProperties* properties) {
  if (layer != nullptr) {
    *count = 0;
    return kSuccess;
  }
  if (properties == nullptr) {
    *count = kExtensionCount;
    return kSuccess;
  }
  const std::uint32_t given = *count < kExtensionCount ? *count : kExtensionCount;
  for (std::uint32_t i = 0; i < given; ++i) {
    std::memset(&properties[i], 0, sizeof properties[i]);
    std::strncpy(properties[i].extensionName, kExtensions[i],
                 sizeof properties[i].extensionName - 1);
    properties[i].specVersion = 1;
  }
  *count = given;
  return given < kExtensionCount ? kIncomplete : kSuccess;
}

}  // namespace

// Every other entry point is absent: no Vulkan instance can be made through this loader.
extern "C" __attribute__((visibility("default"))) void* vkGetInstanceProcAddr(void*,
                                                                              const char* name) {
  if (name && std::strcmp(name, "vkEnumerateInstanceExtensionProperties") == 0) {
    return reinterpret_cast<void*>(&EnumerateInstanceExtensionProperties);
  }
  return nullptr;
}
