// Preloaded into the program under test on Wayland: appends every xdg_toplevel title the
// program sends to the compositor, one a line, to the file named by WAYLAND_TITLE_LOG. A
// toplevel's title is seen by the compositor alone (weston shows no other client any), so the
// tests read the caption here, on its way out. Every request still goes to the compositor as
// it came.
#include <fcntl.h>
#include <unistd.h>
#include <wayland-client-core.h>
#include <wayland-util.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint32_t kSetTitle = 2;  // xdg_toplevel.set_title
constexpr int kMaxArguments = 20;       // WL_CLOSURE_MAX_ARGS

// The proxy's interface: a wl_proxy begins with its wl_object, whose first member it is.
const wl_interface* InterfaceOf(wl_proxy* proxy) {
  return *reinterpret_cast<const wl_interface* const*>(proxy);
}

void Note(const char* title) {
  const char* path = std::getenv("WAYLAND_TITLE_LOG");
  if (!path || !title) return;
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // One write per line, so a reader never sees half a title.
  char line[512];
  const std::size_t length = std::min(std::strlen(title), sizeof line - 2);
  std::memcpy(line, title, length);
  line[length] = '\n';
  [[maybe_unused]] const ssize_t written = write(fd, line, length + 1);
  close(fd);
}

}  // namespace

// The variadic request as libwayland reads it (by the message's signature), passed on whole.
extern "C" __attribute__((visibility("default"))) wl_proxy* wl_proxy_marshal_flags(
    wl_proxy* proxy, std::uint32_t opcode, const wl_interface* interface, std::uint32_t version,
    std::uint32_t flags, ...) {
  const wl_interface* own = InterfaceOf(proxy);
  wl_argument arguments[kMaxArguments] = {};
  va_list list;
  va_start(list, flags);
  int count = 0;
  for (const char* type = own->methods[opcode].signature; *type && count < kMaxArguments; ++type) {
    switch (*type) {
      case 'i':
      case 'h':
        arguments[count++].i = va_arg(list, std::int32_t);
        break;
      case 'f':
        arguments[count++].f = va_arg(list, wl_fixed_t);
        break;
      case 'u':
        arguments[count++].u = va_arg(list, std::uint32_t);
        break;
      case 's':
        arguments[count++].s = va_arg(list, const char*);
        break;
      case 'o':
      case 'n':
        arguments[count++].o = va_arg(list, wl_object*);
        break;
      case 'a':
        arguments[count++].a = va_arg(list, wl_array*);
        break;
      default:  // '?' and the version digits describe the next argument
        break;
    }
  }
  va_end(list);
  if (opcode == kSetTitle && std::strcmp(own->name, "xdg_toplevel") == 0) Note(arguments[0].s);
  return wl_proxy_marshal_array_flags(proxy, opcode, interface, version, flags, arguments);
}
