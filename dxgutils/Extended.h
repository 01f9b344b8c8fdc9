// Internal to DXGUtils: the precision rule shared by every operation.
#pragma once

namespace dxgutils {

// Intermediates are carried in the widest native format; only stored results are narrowed.
using Extended = long double;

// Rounds an extended intermediate once, to the 32-bit float that is stored.
inline float StoreFloat(Extended value) {
  return static_cast<float>(value);
}

}  // namespace dxgutils
