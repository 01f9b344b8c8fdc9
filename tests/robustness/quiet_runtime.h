// A runtime that only counts: references, clears and presents. Soaks run millions of frames,
// where the scripted runtime's call log would cost more than the program under test.
#pragma once

#include <cstdint>

#include "device/d3d8.h"

namespace robustness {

class QuietRuntime {
 public:
  // Becomes the runtime that `Create` serves, for its lifetime.
  QuietRuntime();
  ~QuietRuntime();
  QuietRuntime(const QuietRuntime&) = delete;
  QuietRuntime& operator=(const QuietRuntime&) = delete;

  // The library entry point, to be exported as "Direct3DCreate8".
  static IDirect3D8* Create(UINT sdkVersion);

  // Present call number `presentNumber` (counting from 1) and every later one fail with `code`.
  void FailPresentsFrom(std::uint64_t presentNumber, HRESULT code);
  HRESULT NextPresentResult();

  std::uint64_t clears = 0;
  std::uint64_t presents = 0;

  int created = 0;
  int freed = 0;
  int overReleases = 0;
  int Live() const { return created - freed; }

  static QuietRuntime* current;

 private:
  std::uint64_t failFrom_ = 0;  // 0: never
  HRESULT failCode_ = S_OK;
};

}  // namespace robustness
