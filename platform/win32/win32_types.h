// The handful of platform base types and constants the program and the device boundary use.
#pragma once

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using BOOL = std::int32_t;
using HRESULT = std::int32_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// A window handle names a window that can show pixels (see native_window.h).
class NativeWindow;
using HWND = NativeWindow*;

// A loaded library; opaque to callers.
struct LoadedLibrary;
using HMODULE = LoadedLibrary*;
using FARPROC = void (*)();

struct RECT {
  LONG left, top, right, bottom;
};
struct RGNDATA;  // only ever passed as an empty pointer

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);

constexpr bool SUCCEEDED(HRESULT hr) {
  return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
  return hr < 0;
}

constexpr UINT MB_OK = 0x00000000;
constexpr int IDOK = 1;

constexpr WORD VK_ESCAPE = 27;
