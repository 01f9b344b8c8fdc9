// SetLight and LightEnable on a device that already holds N lights: the cost of one call must
// not grow with N. Also the cost per light of filling a table of N new lights.
//
//   build/bin/light_table_bench --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
//
// Random interleaving mixes the table sizes across rounds, so a busy machine slows them alike;
// compare the medians.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "device/d3d8.h"
#include "platform/d3d8/runtime.h"
#include "platform/win32/memory_window.h"

namespace {

D3DLIGHT8 PointLight(float x) {
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {0.4f, 0.4f, 0.4f, 0.0f};
  light.Position = {x, 0.75f, 1.5f};
  light.Range = 2.5f;
  light.Attenuation0 = 1.0f;
  light.Attenuation1 = 1.0f;
  return light;
}

// A device on a small window in memory, made as the program makes it.
class BenchDevice {
 public:
  BenchDevice() : root_(swd3d::CreateRoot(D3D_SDK_VERSION)) {
    D3DPRESENT_PARAMETERS parameters{};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    root_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &window_,
                        D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device_);
  }
  ~BenchDevice() {
    if (device_ != nullptr) device_->Release();
    root_->Release();
  }
  BenchDevice(const BenchDevice&) = delete;
  BenchDevice& operator=(const BenchDevice&) = delete;

  IDirect3DDevice8* operator->() const { return device_; }
  bool Ok() const { return device_ != nullptr; }

 private:
  MemoryWindow window_{16, 16};
  IDirect3D8* root_;
  IDirect3DDevice8* device_ = nullptr;
};

// Indices spread over the whole range, so no table can get away with a plain array.
DWORD IndexOf(std::int64_t i) {
  return static_cast<DWORD>(static_cast<std::uint64_t>(i) * 2654435761u);
}

// Walks the N held indices in a scattered order, so each call finds a different one.
DWORD ScatteredHeld(std::int64_t step, std::int64_t count) {
  return IndexOf((step * 7919) % count);
}

bool Fill(BenchDevice& device, std::int64_t count) {
  const D3DLIGHT8 light = PointLight(0.5f);
  for (std::int64_t i = 0; i < count; ++i) {
    if (FAILED(device->SetLight(IndexOf(i), &light))) return false;
  }
  return true;
}

void BM_SetLightOfN(benchmark::State& state) {
  BenchDevice device;
  const std::int64_t count = state.range(0);
  if (!device.Ok() || !Fill(device, count)) {
    state.SkipWithError("could not set up the lights");
    return;
  }
  const D3DLIGHT8 light = PointLight(0.25f);
  std::int64_t step = 0;
  for (auto _ : state) {
    HRESULT result = device->SetLight(ScatteredHeld(step++, count), &light);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_LightEnableOfN(benchmark::State& state) {
  BenchDevice device;
  const std::int64_t count = state.range(0);
  if (!device.Ok() || !Fill(device, count)) {
    state.SkipWithError("could not set up the lights");
    return;
  }
  std::int64_t step = 0;
  for (auto _ : state) {
    const BOOL enable = (step & 1) != 0 ? TRUE : FALSE;
    HRESULT result = device->LightEnable(ScatteredHeld(step++, count), enable);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}

// N new lights from an empty table; items per second is the cost per light.
void BM_FillNewLights(benchmark::State& state) {
  const std::int64_t count = state.range(0);
  for (auto _ : state) {
    BenchDevice device;
    if (!device.Ok() || !Fill(device, count)) {
      state.SkipWithError("could not set the lights");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// Items per second over wall time, as every rate in these benchmarks.
BENCHMARK(BM_SetLightOfN)->Arg(8)->Arg(1000)->Arg(20000)->Arg(100000)->UseRealTime();
BENCHMARK(BM_LightEnableOfN)->Arg(8)->Arg(1000)->Arg(20000)->Arg(100000)->UseRealTime();
BENCHMARK(BM_FillNewLights)
    ->Arg(1000)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
