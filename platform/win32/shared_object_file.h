// The check a library file passes before the dynamic loader may map it. The loader maps each
// loadable segment straight from the file, so a segment that runs past the end of a truncated
// file faults (SIGBUS) on first touch instead of failing the load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace win32 {

// Why `path` must not be handed to the loader, or nullopt when it may be: it must be (or name,
// through symbolic links) a regular file holding an ELF shared object of this machine's class,
// byte order and architecture, whose header tables and loadable segments lie within the file.
std::optional<std::string> RefuseSharedObject(const std::string& path);

// Reads exactly `size` bytes at `offset` of the open file `fd`, retrying interrupted and short
// reads; false when the file ends first or a read fails.
bool ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset);

}  // namespace win32
