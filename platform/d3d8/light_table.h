// The device's lights: any index may be set or enabled, in any order; the table grows as new
// indices appear and hands the pipeline every light it holds.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "device/d3d8types.h"
#include "platform/d3d8/pipeline/pipeline.h"

namespace swd3d {

// The light an index gets when it is enabled before ever being set: white directional light
// shining along +z, no specular or ambient part.
D3DLIGHT8 DefaultLight();

class LightTable {
 public:
  // D3DERR_INVALIDCALL for no light or one the published light description rules out: an
  // unknown type; a point or spot light with a range that is negative, too large or not a
  // number, or with a negative attenuation factor; a directional or spot light without a
  // direction; a spot light whose cone angles do not satisfy 0 <= Theta <= Phi <= pi.
  // Setting keeps the index's enabled state.
  HRESULT Set(DWORD index, const D3DLIGHT8* light);
  // Enables or disables `index`, creating it with DefaultLight() when it was never set.
  HRESULT Enable(DWORD index, BOOL enable);

  const LightSlot* Slots() const { return slots_.data(); }
  std::size_t Count() const { return slots_.size(); }
  // The slot of `index`, or nullptr when the index was never set or enabled.
  const LightSlot* Find(DWORD index) const;

 private:
  LightSlot* FindSlot(DWORD index);
  LightSlot* AddSlot(DWORD index, const D3DLIGHT8& light);

  // The pipeline wants the slots packed, in the order their indices first appeared (lights are
  // summed in that order, so it decides the last bit of a pixel); the map finds an index's slot
  // in constant time.
  std::unordered_map<DWORD, std::size_t> positions_;
  std::vector<LightSlot> slots_;
};

}  // namespace swd3d
