#include "platform/d3d8/light_table.h"

#include <cmath>
#include <limits>
#include <new>

namespace swd3d {
namespace {

bool IsKnownLightType(D3DLIGHTTYPE type) {
  return type == D3DLIGHT_POINT || type == D3DLIGHT_SPOT || type == D3DLIGHT_DIRECTIONAL;
}

// The published limit keeps range squared finite.
bool IsRangeValid(float range) {
  static const float kMaxRange = std::sqrt(std::numeric_limits<float>::max());
  return range >= 0.0f && range <= kMaxRange;
}

bool IsLightValid(const D3DLIGHT8& light) {
  if (!IsKnownLightType(light.Type)) return false;
  return light.Type == D3DLIGHT_DIRECTIONAL || IsRangeValid(light.Range);
}

// Grows geometrically ahead of a push_back, so that push_back cannot throw.
template <class T>
bool MakeRoomForOne(std::vector<T>& items) {
  if (items.size() < items.capacity()) return true;
  try {
    items.reserve(items.empty() ? 8 : 2 * items.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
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
  for (std::size_t i = 0; i < indices_.size(); ++i) {
    if (indices_[i] == index) return &slots_[i];
  }
  return nullptr;
}

LightSlot* LightTable::FindSlot(DWORD index) {
  return const_cast<LightSlot*>(Find(index));
}

LightSlot* LightTable::AddSlot(DWORD index, const D3DLIGHT8& light) {
  if (!MakeRoomForOne(indices_) || !MakeRoomForOne(slots_)) return nullptr;
  indices_.push_back(index);
  slots_.push_back({light, false});
  return &slots_.back();
}

}  // namespace swd3d
