// The program's whole run over a windowing backend: the Direct3D runtime loaded at start, the
// main window and its message loop, and the runtime let go once the window is gone.
#pragma once

#include <memory>

#include "platform/vcl/backend.h"

// Returns the program's exit status.
int RunProgram(std::unique_ptr<vcl::Backend> backend);
