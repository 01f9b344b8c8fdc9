// The row shaders of every instruction set built in, one table each (see row_shader_table.h),
// reached through the vector library's dispatch.
#pragma once

#include "platform/d3d8/pipeline/row_shader_table.h"

namespace swd3d {

// The row shaders of the instruction set the vector library has chosen, through its dispatch:
// the best this processor runs, unless a test picked another (hwy::SetSupportedTargetsForTest).
// Each set's table lives as long as the program.
const RowShaderTable& ChosenRowShaders();

}  // namespace swd3d
