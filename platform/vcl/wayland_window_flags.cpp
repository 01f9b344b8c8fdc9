#include "platform/vcl/wayland_window_flags.h"

#include <SDL_video.h>
#include <SDL_vulkan.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

// The stand-in loader as built, carried in the program's read-only data.
extern "C" __attribute__((visibility("hidden"))) const unsigned char vclVulkanStandIn[];
extern "C" __attribute__((visibility("hidden"))) const unsigned char vclVulkanStandInEnd[];
asm(".section .rodata\n"
    ".balign 16\n"
    ".hidden vclVulkanStandIn\n"
    ".hidden vclVulkanStandInEnd\n"
    "vclVulkanStandIn:\n"
    ".incbin \"" VCL_VULKAN_STAND_IN
    "\"\n"
    "vclVulkanStandInEnd:\n"
    ".previous\n");

namespace vcl {
namespace {

// The stand-in in a memory file of its own, named by a path the dynamic loader can open; -1
// where it cannot be written. Kept open for the process: SDL loads it again for every window.
int StandInDescriptor() {
  static const int descriptor = [] {
    const int fd = memfd_create("sdl-vulkan-stand-in", MFD_CLOEXEC);
    if (fd < 0) return -1;
    const unsigned char* next = vclVulkanStandIn;
    while (next < vclVulkanStandInEnd) {
      const ssize_t written = write(fd, next, static_cast<std::size_t>(vclVulkanStandInEnd - next));
      if (written <= 0) {
        close(fd);
        return -1;
      }
      next += written;
    }
    return fd;
  }();
  return descriptor;
}

}  // namespace

WaylandWindowFlags::~WaylandWindowFlags() {
  Release();
}

void WaylandWindowFlags::Release() {
  if (loaded_) SDL_Vulkan_UnloadLibrary();
  loaded_ = false;
}

Uint32 WaylandWindowFlags::Flags() {
  if (!tried_) {
    tried_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "wayland") == 0 && StandInDescriptor() >= 0) {
      const std::string path = "/proc/self/fd/" + std::to_string(StandInDescriptor());
      loaded_ = SDL_Vulkan_LoadLibrary(path.c_str()) == 0;
    }
  }
  return loaded_ ? SDL_WINDOW_VULKAN : 0;
}

}  // namespace vcl
