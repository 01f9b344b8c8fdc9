/*
 * A fake Direct3D 8 that draws nothing: a root object makes devices, a device makes vertex
 * buffers, and the interface calls other than reference counting pass through Enter, which logs
 * them and answers S_OK or a scripted failure code. Log, scripts, kept arguments and reference
 * totals all live in the Runtime that `current` points to. That Runtime has to exist before an
 * object is made and outlive it, since even AddRef and Release write to its log. A test therefore
 * makes a Runtime, scripts failures with FailOn, runs the program's code and then reads what was
 * recorded.
 */
#include "tests/support/scripted_device.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace scripted {

Runtime* Runtime::current = nullptr;

Runtime::Runtime() {
  current = this;
}
Runtime::~Runtime() {
  // A Runtime made later may have taken over `current`; an older one that dies then must not
  // unhook it.
  if (current == this) current = nullptr;
}

void Runtime::FailOn(const std::string& call, HRESULT code, int skip, int times) {
  // Assigning replaces an earlier script for the same call, along with whatever was left of its
  // skip and times counts.
  failures_[call] = Failure{code, skip, times};
}

HRESULT Runtime::Enter(const std::string& entry, const std::string& name) {
  // Logged before the outcome is decided, so calls that are made to fail show in the log too.
  log.push_back(entry);
  auto found = failures_.find(name);
  if (found == failures_.end()) return S_OK;
  Failure& failure = found->second;
  if (failure.skip > 0) {
    --failure.skip;
    return S_OK;
  }
  // With skip 2 and times 1, the first two calls succeed and bring skip to 0, the third returns
  // the code and brings times to 0, and from the fourth on the answer is S_OK again. A negative
  // times is not counted down, so that failure lasts.
  if (failure.times == 0) return S_OK;
  if (failure.times > 0) --failure.times;
  return failure.code;
}

std::vector<std::string> Runtime::Calls(const std::string& name) const {
  std::vector<std::string> calls;
  // The opening parenthesis is part of the prefix, so "Clear" finds "Clear(0,1,0,1,0)" but not a
  // longer method name that merely begins with the same letters.
  for (const std::string& entry : log)
    if (entry == name || entry.rfind(name + "(", 0) == 0) calls.push_back(entry);
  return calls;
}

int Runtime::Count(const std::string& name) const {
  return static_cast<int>(Calls(name).size());
}

namespace {

// Gives decimal text such as "(0,64,0)". Braces forbid narrowing, so callers cast signed and
// floating-point values; pointers are passed as a comparison with null and appear as 1 or 0, which
// keeps the log the same from run to run.
std::string Args(std::initializer_list<unsigned long long> values) {
  std::string text = "(";
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (it != values.begin()) text += ",";
    text += std::to_string(*it);
  }
  return text + ")";
}

// Reference counting shared by the fakes: an object starts with one reference, held by whoever
// asked for it, and deletes itself when Release takes the last one.
template <typename Interface>
class Counted : public Interface {
 public:
  explicit Counted(const char* kind) : kind_(kind) { ++Runtime::current->created; }
  // Release deletes through this base, so the destructor must be virtual for the derived object's
  // own data to be freed.
  virtual ~Counted() = default;

  ULONG AddRef() override {
    Runtime::current->log.push_back(std::string(kind_) + ".AddRef");
    return ++references_;
  }
  ULONG Release() override {
    Runtime::current->log.push_back(std::string(kind_) + ".Release");
    if (references_ == 0) {
      ++Runtime::current->overReleases;
      return 0;
    }
    if (--references_ == 0) {
      ++Runtime::current->freed;
      // The members are gone after this, so the count of freed objects is raised beforehand and
      // the result is a literal 0.
      delete this;
      return 0;
    }
    return references_;
  }

 private:
  const char* kind_;
  ULONG references_ = 1;
};

Runtime& R() {
  return *Runtime::current;
}

class VertexBuffer final : public Counted<IDirect3DVertexBuffer8> {
 public:
  // Filled with 0xCD and not zeros, so bytes the caller left unwritten stand out when vertexData
  // is compared.
  explicit VertexBuffer(UINT length) : Counted("VertexBuffer"), data_(length, 0xCD) {}

  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override {
    const HRESULT result = R().Enter("Lock" + Args({offset, size, flags}), "Lock");
    if (FAILED(result)) {
      // Filled afresh on each failure, so writes made through an earlier failed Lock do not
      // linger.
      R().failedLockMemory.assign(size, 0xCD);
      if (data) *data = R().failedLockMemory.data();
      return result;
    }
    // Reached only after Enter has logged the call, so a refused offset still leaves its "Lock"
    // entry.
    if (!data || offset > data_.size()) return D3DERR_INVALIDCALL;
    *data = data_.data() + offset;
    return S_OK;
  }
  HRESULT Unlock() override {
    // Copied before Enter answers, so the contents can be inspected even when Unlock is scripted
    // to fail.
    R().vertexData = data_;
    return R().Enter("Unlock", "Unlock");
  }

 private:
  std::vector<BYTE> data_;
};

// The setters that keep their arguments do so before Enter answers, so those records include calls
// that were made to fail. Transforms and materials pile up in call order, while lights and render
// states hold just the latest value for each index or state.
class Device final : public Counted<IDirect3DDevice8> {
 public:
  Device() : Counted("Device") {}

  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override {
    const HRESULT result =
        R().Enter("CreateVertexBuffer" + Args({length, usage, fvf, pool}), "CreateVertexBuffer");
    // On a failure nothing is made and *buffer stays as the caller had it.
    if (FAILED(result)) return result;
    *buffer = new VertexBuffer(length);
    return S_OK;
  }
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override {
    // Takes no reference on the buffer, so the totals reflect the caller's own AddRef and Release
    // calls alone.
    return R().Enter("SetStreamSource" + Args({stream, buffer != nullptr, stride}),
                     "SetStreamSource");
  }
  HRESULT SetVertexShader(DWORD handle) override {
    return R().Enter("SetVertexShader" + Args({handle}), "SetVertexShader");
  }
  HRESULT Clear(DWORD count, const D3DRECT*, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override {
    // The cast drops the fraction of z: 1.0 is logged as 1, but 0.5 would be logged as 0.
    return R().Enter(
        "Clear" + Args({count, flags, color, static_cast<unsigned long long>(z), stencil}),
        "Clear");
  }
  HRESULT BeginScene() override { return R().Enter("BeginScene", "BeginScene"); }
  HRESULT EndScene() override { return R().Enter("EndScene", "EndScene"); }
  HRESULT Present(const RECT* source, const RECT* dest, HWND window,
                  const RGNDATA* dirty) override {
    return R().Enter(
        "Present" + Args({source != nullptr, dest != nullptr, window != nullptr, dirty != nullptr}),
        "Present");
  }
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    R().renderStates[state] = value;
    return R().Enter("SetRenderState" + Args({state, value}), "SetRenderState");
  }
  // Looking up a state that was not set inserts it with the value 0, so it reads as 0 and not as a
  // Direct3D default.
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override {
    *value = R().renderStates[state];
    return R().Enter("GetRenderState" + Args({state}), "GetRenderState");
  }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
    R().transforms.push_back(*matrix);
    return R().Enter("SetTransform" + Args({state}), "SetTransform");
  }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX*) override {
    return R().Enter("GetTransform" + Args({state}), "GetTransform");
  }
  HRESULT SetMaterial(const D3DMATERIAL8* material) override {
    R().materials.push_back(*material);
    return R().Enter("SetMaterial", "SetMaterial");
  }
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override {
    R().lights[index] = *light;
    return R().Enter("SetLight" + Args({index}), "SetLight");
  }
  HRESULT LightEnable(DWORD index, BOOL enable) override {
    return R().Enter("LightEnable" + Args({index, static_cast<unsigned long long>(enable)}),
                     "LightEnable");
  }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override {
    return R().Enter("DrawPrimitive" + Args({type, start, count}), "DrawPrimitive");
  }
};

class Root final : public Counted<IDirect3D8> {
 public:
  Root() : Counted("Direct3D") {}

  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
    const HRESULT result =
        R().Enter("GetAdapterDisplayMode" + Args({adapter}), "GetAdapterDisplayMode");
    if (FAILED(result)) return result;
    *mode = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
    return S_OK;
  }
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
                       D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override {
    // Kept before the outcome is known, so a test can see what was asked for even when creation
    // fails. The window itself is kept because the log tells only whether it was null.
    R().presentParameters = *parameters;
    R().focusWindow = focus;
    const HRESULT result =
        R().Enter("CreateDevice" + Args({adapter, type, focus != nullptr, flags}), "CreateDevice");
    if (FAILED(result)) return result;
    *device = new Device;
    return S_OK;
  }
};

}  // namespace

// The entry point returns a pointer and no HRESULT, so a scripted failure of "Direct3DCreate8"
// reaches the caller as null, whatever its code, just as a missing Runtime does.
IDirect3D8* Runtime::Create(UINT sdkVersion) {
  if (!current) return nullptr;
  if (FAILED(current->Enter("Direct3DCreate8" + Args({sdkVersion}), "Direct3DCreate8")))
    return nullptr;
  return new Root;
}

}  // namespace scripted
