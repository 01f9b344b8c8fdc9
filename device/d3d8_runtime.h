// Loading of the Direct3D 8 runtime library and its creation entry point.
#pragma once

#include <string>

#include "device/d3d8.h"

// Loads "D3d8.dll" and looks up "Direct3DCreate8". Either missing leaves creation yielding
// nothing. Returns true when the entry point was found.
bool LoadDirect3DRuntime();

// Unloads the runtime library, if loaded.
void UnloadDirect3DRuntime();

// Calls the runtime's entry point; nullptr when the runtime or its entry point is missing.
IDirect3D8* Direct3DCreate8(UINT sdkVersion);

// Why the last LoadDirect3DRuntime found no entry point: the library files tried and what
// refused each, or the missing export, naming the library by its file (libd3d8.so). Empty after a
// successful load.
const std::string& Direct3DRuntimeLoadError();
