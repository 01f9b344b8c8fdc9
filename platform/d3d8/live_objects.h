// Counts the runtime objects that exist, so tests can tell that every reference was given back.
#pragma once

#include <cstddef>

namespace swd3d {

void NoteObjectCreated();
void NoteObjectDestroyed();

// Root objects, devices and vertex buffers currently alive.
std::size_t LiveObjectCount();

}  // namespace swd3d
