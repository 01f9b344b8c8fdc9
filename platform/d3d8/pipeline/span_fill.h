// Filling runs of pixels with one value, as clears do: in the widest stores the processor has,
// since a whole-target clear is bound by how many stores a cycle retires, not by memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace swd3d {

void FillSpan(std::uint32_t* pixels, std::size_t count, std::uint32_t value);
void FillSpan(std::uint16_t* pixels, std::size_t count, std::uint16_t value);

}  // namespace swd3d
