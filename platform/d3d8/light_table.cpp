#include "platform/d3d8/light_table.h"

#include <cmath>
#include <limits>
#include <new>
#include <numbers>

namespace swd3d {
namespace {

bool IsKnownLightType(D3DLIGHTTYPE type) {
  return type == D3DLIGHT_POINT || type == D3DLIGHT_SPOT || type == D3DLIGHT_DIRECTIONAL;
}

// The published limit keeps range squared finite. Comparisons are written so that a NaN fails.
bool IsRangeValid(float range) {
  static const float kMaxRange = std::sqrt(std::numeric_limits<float>::max());
  return range >= 0.0f && range <= kMaxRange;
}

// Attenuation factors run from 0 to infinity; the pipeline keeps an all-zero sum finite.
bool IsAttenuationValid(const D3DLIGHT8& light) {
  return light.Attenuation0 >= 0.0f && light.Attenuation1 >= 0.0f && light.Attenuation2 >= 0.0f;
}

// A direction need not be of unit length, but it must not be the zero vector.
bool HasDirection(const D3DVECTOR& v) {
  return v.x != 0.0f || v.y != 0.0f || v.z != 0.0f;
}

// The inner cone lies within the outer one, and the outer one within a half space. Pi is taken
// as its nearest float, so a program passing that float for a hemisphere is not refused.
bool AreConeAnglesValid(const D3DLIGHT8& light) {
  constexpr float kPi = std::numbers::pi_v<float>;
  return light.Theta >= 0.0f && light.Theta <= light.Phi && light.Phi <= kPi;
}

// Each field is checked only for the kinds of light that use it, so the fields a kind ignores
// (a directional light's range and attenuation, a point light's direction and cone) may hold
// anything.
bool IsLightValid(const D3DLIGHT8& light) {
  if (!IsKnownLightType(light.Type)) return false;
  if (light.Type == D3DLIGHT_DIRECTIONAL) return HasDirection(light.Direction);
  if (!IsRangeValid(light.Range) || !IsAttenuationValid(light)) return false;
  return light.Type == D3DLIGHT_POINT ||
         (HasDirection(light.Direction) && AreConeAnglesValid(light));
}

}  // namespace

D3DLIGHT8 DefaultLight() {
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
  light.Direction = {0.0f, 0.0f, 1.0f};
  return light;
}

HRESULT LightTable::Set(DWORD index, const D3DLIGHT8* light) {
  if (light == nullptr || !IsLightValid(*light)) return D3DERR_INVALIDCALL;
  if (LightSlot* slot = FindSlot(index)) {
    slot->light = *light;
    return S_OK;
  }
  return AddSlot(index, *light) != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT LightTable::Enable(DWORD index, BOOL enable) {
  LightSlot* slot = FindSlot(index);
  if (slot == nullptr) slot = AddSlot(index, DefaultLight());
  if (slot == nullptr) return E_OUTOFMEMORY;
  slot->enabled = enable != FALSE;
  return S_OK;
}

const LightSlot* LightTable::Find(DWORD index) const {
  const auto found = positions_.find(index);
  return found == positions_.end() ? nullptr : &slots_[found->second];
}

LightSlot* LightTable::FindSlot(DWORD index) {
  return const_cast<LightSlot*>(Find(index));
}

// Either both the slot and its map entry are added or neither is, so a failed growth leaves
// the table as it was.
LightSlot* LightTable::AddSlot(DWORD index, const D3DLIGHT8& light) {
  try {
    slots_.push_back({light, false});
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  try {
    positions_.emplace(index, slots_.size() - 1);
  } catch (const std::bad_alloc&) {
    slots_.pop_back();
    return nullptr;
  }
  return &slots_.back();
}

}  // namespace swd3d
