// Golden frames: the colour and depth of every picture below, byte for byte, are the ones
// recorded in frame_hashes.h. Every instruction set this processor runs, every thread count and
// every kind of window must draw the same bytes, so one table holds for all of them (and for
// arm64). The pictures: the program's own scene at angles round the orbit and at several sizes,
// the lane-tail draws, and frame sequences that clear, draw over and rewrite earlier frames.
//
// Each instruction set is drawn in a child process of its own, chosen through the vector
// library's test hook before the runtime first asks which sets the processor has.
//
// To record the table anew (only when the pictures are meant to change), in a release build:
//   LITROOM_GOLDEN_RECORD=$PWD/tests/golden/frame_hashes.h build/bin/golden_frames_tests
#include <gtest/gtest.h>
#include <hwy/targets.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/scene_rig.h"
#include "device/d3d8.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/runtime.h"
#include "platform/win32/memory_window.h"
#include "tests/golden/frame_hashes.h"
#include "tests/pipeline/lane_tail_cases.h"
#include "tests/runtime/runtime_fixture.h"
#include "tests/support/clip_space_triangles.h"
#include "tests/support/forced_thread_count.h"
#include "tests/support/frame_steps.h"

namespace golden {
namespace {

namespace pt = swd3d::pipeline_test;
using test_support::ClipSpaceVertex;
using test_support::kClipSpaceFvf;
using test_support::kClipTriangles;

// 64-bit FNV-1a over bytes.
std::uint64_t Fnv1a(const void* data, std::size_t bytes) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < bytes; ++i) {
    h ^= p[i];
    h *= 0x100000001B3ull;
  }
  return h;
}

template <typename T>
std::uint64_t HashOf(const std::vector<T>& values) {
  return Fnv1a(values.data(), values.size() * sizeof(T));
}

// The depth buffer row by row, waiting for whatever the device still draws.
std::uint64_t DepthHash(swd3d::Device& device, int width, int height) {
  std::vector<std::uint16_t> depth;
  depth.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) depth.push_back(device.DepthAt(x, y));
  }
  return HashOf(depth);
}

enum class WindowKind { kPlain, kQueuing, kQueuingWithoutMemory };

struct Way {
  int threads;  // 0: the device's own choice
  WindowKind window;
};

std::string Describe(const Way& way) {
  std::ostringstream s;
  if (way.threads == 0) {
    s << "default threads";
  } else {
    s << way.threads << (way.threads == 1 ? " thread" : " threads");
  }
  s << (way.window == WindowKind::kPlain     ? ", plain window"
        : way.window == WindowKind::kQueuing ? ", queuing window"
                                             : ", queuing window without memory");
  return s.str();
}

void Shape(MemoryWindow& window, WindowKind kind) {
  window.QueueFrames(kind != WindowKind::kPlain);
  window.OfferFrameMemory(kind == WindowKind::kQueuing);
}

// The colour of each frame a window shows, in order, hashed as it is shown. A queuing window
// shows a frame a Present late (on one thread, sometimes as the frame after it comes), so the
// caller ends with one more frame of a whole clear.
class ShownFrames {
 public:
  void Shown(const std::vector<std::uint32_t>& frame) { colors_.push_back(HashOf(frame)); }
  const std::vector<std::uint64_t>& Colors() const { return colors_; }

 private:
  std::vector<std::uint64_t> colors_;
};

// The program's window is the fake backend's, which keeps only the last frame; the scene
// clears every frame whole, so each Present shows at most one frame and none is missed.
class LastShownFrame {
 public:
  LastShownFrame(const MemoryWindow& window, ShownFrames& shown) : window_(window), shown_(shown) {}
  // After each Present: false if more than one frame came.
  bool Collect() {
    const int before = static_cast<int>(shown_.Colors().size());
    if (window_.Presents() == before + 1) shown_.Shown(window_.Frame());
    return window_.Presents() == static_cast<int>(shown_.Colors().size());
  }

 private:
  const MemoryWindow& window_;
  ShownFrames& shown_;
};

// A window in memory that hashes every frame it shows, however it got it.
class HashingWindow final : public NativeWindow {
 public:
  HashingWindow(int width, int height) : inner_(width, height) {}

  void GetClientSize(int* width, int* height) const override {
    inner_.GetClientSize(width, height);
  }
  bool PresentPixels(const std::uint32_t* pixels, int width, int height) override {
    const bool accepted = inner_.PresentPixels(pixels, width, height);
    shown_.Shown(inner_.Frame());
    return accepted;
  }
  bool QueuesFrames() const override { return inner_.QueuesFrames(); }
  std::uint32_t* FrameMemory(int width, int height) override {
    return inner_.FrameMemory(width, height);
  }
  bool FinishFrameMemory(bool show) override {
    const bool accepted = inner_.FinishFrameMemory(show);
    if (show) shown_.Shown(inner_.Frame());
    return accepted;
  }

  MemoryWindow& Inner() { return inner_; }
  const ShownFrames& Shown() const { return shown_; }

 private:
  MemoryWindow inner_;
  ShownFrames shown_;
};

struct Picture {
  std::string name;
  std::uint64_t color;
  std::uint64_t depth;
};

// What one way of drawing produced, or why it could not.
struct Results {
  std::vector<Picture> pictures;
  std::vector<std::string> problems;

  // Frames k of `names`, colours in the order shown, depth read after each Present.
  void Add(const std::vector<std::string>& names, const ShownFrames& shown,
           const std::vector<std::uint64_t>& depths) {
    if (shown.Colors().size() < names.size() || depths.size() < names.size()) {
      problems.push_back(names.front() + ": only " + std::to_string(shown.Colors().size()) +
                         " frames shown");
      return;
    }
    for (std::size_t k = 0; k < names.size(); ++k)
      pictures.push_back({names[k], shown.Colors()[k], depths[k]});
  }
};

// --- The program's scene ---------------------------------------------------------------------

constexpr float kTwoPi = 6.28318530717958647692f;  // the float nearest 2 pi, just above it

// Round the orbit, from 0 to the floats either side of 2 pi.
std::vector<float> OrbitAngles() {
  std::vector<float> angles;
  for (int k = 0; k < 10; ++k) angles.push_back(static_cast<float>(k * 0.6283185307179586));
  angles.push_back(std::nextafter(kTwoPi, 0.0f));
  angles.push_back(kTwoPi);
  return angles;
}

struct SceneSize {
  int width, height;
  std::vector<float> angles;
};

std::string AngleName(float angle) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(angle));
  return text;
}

void DrawScene(const Way& way, const SceneSize& size, Results& out) {
  perf::SceneRig rig(
      perf::RigShape{size.width, size.height, way.threads, way.window != WindowKind::kPlain});
  if (!rig.Ready()) {
    out.problems.push_back("the scene: " + rig.Problem());
    return;
  }
  Shape(rig.Screen(), way.window);
  if (way.threads != 0 && rig.RealDevice().DrawThreads() != way.threads) {
    out.problems.push_back("the scene's device draws on " +
                           std::to_string(rig.RealDevice().DrawThreads()) + " threads");
  }
  ShownFrames shown;
  LastShownFrame last(rig.Screen(), shown);
  std::vector<std::uint64_t> depths;
  std::vector<std::string> names;
  for (const float angle : size.angles) {
    names.push_back("scene " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                    " at " + AngleName(angle));
    if (rig.RenderAt(angle) != S_OK || !last.Collect()) {
      out.problems.push_back(names.back() + ": the frame failed");
      return;
    }
    depths.push_back(DepthHash(rig.RealDevice(), size.width, size.height));
  }
  rig.RenderAt(size.angles.front());
  last.Collect();
  out.Add(names, shown, depths);
}

// --- Devices of the suites' own, on a window in memory ---------------------------------------

class OwnDevice {
 public:
  OwnDevice(const Way& way, int width, int height, UINT bufferBytes, DWORD fvf)
      : window_(width, height), width_(width), height_(height) {
    Shape(window_.Inner(), way.window);
    root_ = swd3d::CreateRoot(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p = runtime_test::ProgramParameters();
    if (way.threads != 0) {
      test_support::ForcedThreadCount forced(way.threads);
      runtime_test::CreateProgramDevice(root_, &window_, &p, &device_);
    } else {
      runtime_test::CreateProgramDevice(root_, &window_, &p, &device_);
    }
    if (device_ == nullptr) return;
    if (device_->CreateVertexBuffer(bufferBytes, 0, fvf, D3DPOOL_MANAGED, &buffer_) != S_OK) return;
    device_->SetVertexShader(fvf);
  }
  ~OwnDevice() {
    if (device_ != nullptr) {
      device_->SetStreamSource(0, nullptr, 0);
      if (buffer_ != nullptr) buffer_->Release();
      device_->Release();
    }
    root_->Release();
  }
  OwnDevice(const OwnDevice&) = delete;
  OwnDevice& operator=(const OwnDevice&) = delete;

  bool Ready() const { return buffer_ != nullptr; }
  IDirect3DDevice8* operator->() { return device_; }
  IDirect3DDevice8* Get() { return device_; }

  // Ends a frame: presents it and reads the depth buffer back.
  bool Present() {
    if (device_->Present(nullptr, nullptr, nullptr, nullptr) != S_OK) return false;
    depths_.push_back(DepthHash(*static_cast<swd3d::Device*>(device_), width_, height_));
    return true;
  }

  // After the last frame: one more of a whole clear shows a frame still held, then the frames
  // go to `out` under `names`.
  void Finish(const std::vector<std::string>& names, Results& out) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device_->Present(nullptr, nullptr, nullptr, nullptr);
    out.Add(names, window_.Shown(), depths_);
  }

  bool Write(const void* vertices, UINT bytes, UINT stride) {
    BYTE* data = nullptr;
    if (buffer_->Lock(0, 0, &data, 0) != S_OK) return false;
    std::memcpy(data, vertices, bytes);
    buffer_->Unlock();
    return device_->SetStreamSource(0, buffer_, stride) == S_OK;
  }

  std::uint64_t Depth() {
    return DepthHash(*static_cast<swd3d::Device*>(device_), width_, height_);
  }

 private:
  HashingWindow window_;
  int width_, height_;
  IDirect3D8* root_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  IDirect3DVertexBuffer8* buffer_ = nullptr;
  std::vector<std::uint64_t> depths_;
};

// --- The lane-tail draws: lit, with clip codes mixed inside the vertex stages' groups --------

// The lights, material, matrices and states the lane-tail cases are drawn with, handed to a
// device through its own calls.
class LaneTailState final : public pt::LaneTailScene {
 public:
  void ApplyTo(IDirect3DDevice8* device) const {
    for (DWORD s = 0; s < states_.size(); ++s) {
      DWORD value = 0;
      const auto state = static_cast<D3DRENDERSTATETYPE>(s);
      if (device->GetRenderState(state, &value) == S_OK && value != states_[s])
        device->SetRenderState(state, states_[s]);
    }
    device->SetTransform(D3DTS_WORLD, &world_);
    device->SetTransform(D3DTS_VIEW, &view_);
    device->SetTransform(D3DTS_PROJECTION, &projection_);
    device->SetMaterial(&material_);
    for (DWORD k = 0; k < lights_.size(); ++k) {
      device->SetLight(k, &lights_[k].light);
      device->LightEnable(k, lights_[k].enabled ? TRUE : FALSE);
    }
  }

 private:
  void TestBody() override {}
};

void DrawLaneTails(const Way& way, Results& out) {
  constexpr UINT kMaxVertices = 64;
  OwnDevice device(way, pt::kCaseWidth, pt::kCaseHeight,
                   kMaxVertices * sizeof(pt::XyzNormalDiffuseVertex),
                   pt::XyzNormalDiffuseVertex::kFvf);
  if (!device.Ready()) {
    out.problems.push_back("the lane-tail device could not be made");
    return;
  }
  LaneTailState().ApplyTo(device.Get());
  std::vector<std::string> names;
  for (const DWORD shade : {D3DSHADE_GOURAUD, D3DSHADE_FLAT}) {
    device->SetRenderState(D3DRS_SHADEMODE, shade);
    for (const D3DPRIMITIVETYPE type : pt::kCaseTypes) {
      for (const UINT count : pt::kCaseVertexCounts) {
        for (const UINT start : pt::kCaseStartVertices) {
          const pt::DrawCase c{type, count, start};
          const pt::CaseVertices v = pt::MakeVertices(c);
          names.push_back("lane tail, " + pt::Describe(c, shade));
          if (v.stream.size() > kMaxVertices ||
              !device.Write(v.stream.data(),
                            static_cast<UINT>(v.stream.size() * sizeof(v.stream[0])),
                            sizeof(v.stream[0]))) {
            out.problems.push_back(names.back() + ": its vertices could not be written");
            return;
          }
          device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, pt::kCaseClearColor, 1.0f,
                        0);
          device->BeginScene();
          device->DrawPrimitive(type, start, pt::TriangleCount(c));
          device->EndScene();
          if (!device.Present()) {
            out.problems.push_back(names.back() + ": the frame failed");
            return;
          }
        }
      }
    }
  }
  device.Finish(names, out);
}

// --- Frame sequences of unlit triangles in clip space ----------------------------------------

// Frames written as strings of the shared steps, each frame ended by a Present, and one step of
// this suite's own:
//   b  clear colour and depth whole, before the scene begins
using Sequence = test_support::FrameSequence;

const std::vector<Sequence> kSequences = test_support::SharedSequencesAnd({
    {"cleared outside the scene", {"bd", "pd", "d", "", "bd", "pd", "d", "", "bd"}},
});

struct SequenceSize {
  int width, height;
};

void WriteTurned(OwnDevice& device, DWORD turn) {
  const test_support::TurnedTriangles turned(turn);
  device.Write(turned.vertices, sizeof(turned.vertices), sizeof(ClipSpaceVertex));
}

void DrawSequence(const Way& way, const Sequence& sequence, const SequenceSize& size,
                  Results& out) {
  OwnDevice device(way, size.width, size.height, sizeof(kClipTriangles), kClipSpaceFvf);
  if (!device.Ready()) {
    out.problems.push_back(std::string(sequence.name) + ": the device could not be made");
    return;
  }
  WriteTurned(device, 0);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  const int w = size.width, h = size.height;
  std::vector<std::string> names;
  for (std::size_t k = 0; k < sequence.frames.size(); ++k) {
    names.push_back("sequence " + std::to_string(w) + " x " + std::to_string(h) + ", " +
                    sequence.name + ", frame " + std::to_string(k));
    const std::string& steps = sequence.frames[k];
    const std::size_t early = steps.find_first_not_of('b');
    for (std::size_t s = 0; s < early && s < steps.size(); ++s)
      device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x203040, 1.0f, 0);
    device->BeginScene();
    for (std::size_t s = early; s < steps.size(); ++s) {
      switch (test_support::RunSharedStep(device.Get(), steps[s], k, s, w, h,
                                          [&](DWORD turn) { WriteTurned(device, turn); })) {
        case test_support::StepOutcome::kDone:
          break;
        case test_support::StepOutcome::kNotShared:
          out.problems.push_back(std::string("no step ") + steps[s]);
          break;
        case test_support::StepOutcome::kNotRefused:
          out.problems.push_back(names.back() + ": a colour clear with stencil was accepted");
          break;
      }
    }
    device->EndScene();
    if (!device.Present()) {
      out.problems.push_back(names.back() + ": the frame failed");
      return;
    }
  }
  device.Finish(names, out);
}

// --- What is drawn, and how many ways ---------------------------------------------------------

// Instrumented and emulated builds run many times slower: they draw a sample of the pictures
// and of the ways, enough to see the same bytes come out.
#ifdef LITROOM_GOLDEN_FEWER_CASES
constexpr bool kFewerCases = true;
#else
constexpr bool kFewerCases = false;
#endif

// Every thread count with every window on the best instruction set; on the others, each thread
// count and each window once. Reading the depth back dominates the time.
std::vector<Way> Ways(bool bestTarget) {
  if (kFewerCases && bestTarget) {
    return {{1, WindowKind::kPlain},
            {1, WindowKind::kQueuing},
            {1, WindowKind::kQueuingWithoutMemory},
            {2, WindowKind::kQueuing},
            {3, WindowKind::kPlain},
            {8, WindowKind::kQueuingWithoutMemory},
            {0, WindowKind::kQueuing}};
  }
  if (kFewerCases) {
    return {
        {1, WindowKind::kQueuing}, {3, WindowKind::kPlain}, {8, WindowKind::kQueuingWithoutMemory}};
  }
  if (!bestTarget) {
    return {{1, WindowKind::kPlain},
            {2, WindowKind::kQueuing},
            {3, WindowKind::kQueuingWithoutMemory},
            {8, WindowKind::kPlain},
            {0, WindowKind::kQueuing}};
  }
  std::vector<Way> ways;
  for (const int threads : {1, 2, 3, 8, 0}) {
    for (const WindowKind window :
         {WindowKind::kPlain, WindowKind::kQueuing, WindowKind::kQueuingWithoutMemory})
      ways.push_back({threads, window});
  }
  return ways;
}

// The first way draws the largest size at every angle, the others at one angle each, in turn.
std::vector<SceneSize> SceneSizes(std::size_t way) {
  const std::vector<float> all = OrbitAngles();
  const std::vector<float> some = {all[0], all[3], all[7], all[11]};
  const std::vector<float> one = {all[way % all.size()]};
  if (kFewerCases) {
    std::vector<SceneSize> sizes = {{400, 400, some}, {397, 211, {all[5], all[10]}}};
    if (way == 0) sizes.push_back({1920, 1080, {all[2]}});
    return sizes;
  }
  return {{400, 400, all},
          {397, 211, all},
          {1, 1, some},
          {13, 401, some},
          {1920, 1080, way == 0 ? all : one}};
}

const SequenceSize kSequenceSizes[] = {{61, 45}, {250, 187}};

Results DrawEverything(const Way& way, std::size_t index) {
  Results out;
  for (const SceneSize& size : SceneSizes(index)) DrawScene(way, size, out);
  DrawLaneTails(way, out);
  for (const SequenceSize& size : kSequenceSizes) {
    for (const Sequence& sequence : kSequences) DrawSequence(way, sequence, size, out);
  }
  return out;
}

// --- One child process per instruction set ---------------------------------------------------

// Lines of a child's report: "P\tway\tpicture\tcolour\tdepth" or "!\tproblem".
std::string Report(std::int64_t target, bool bestTarget, bool firstWayOnly) {
  std::ostringstream report;
  hwy::SetSupportedTargetsForTest(target);
  if (hwy::SupportedAndGeneratedTargets() != std::vector<std::int64_t>{target}) {
    report << "!\tthe instruction set could not be chosen\n";
    return report.str();
  }
  std::vector<Way> ways = Ways(bestTarget);
  if (firstWayOnly) ways.resize(1);
  for (std::size_t w = 0; w < ways.size(); ++w) {
    const Results results = DrawEverything(ways[w], w);
    for (const std::string& problem : results.problems)
      report << "!\t" << Describe(ways[w]) << ": " << problem << "\n";
    for (const Picture& p : results.pictures)
      report << "P\t" << Describe(ways[w]) << "\t" << p.name << "\t" << p.color << "\t" << p.depth
             << "\n";
  }
  return report.str();
}

// A child drawing on one instruction set alone, writing its report into a file of its own.
struct Child {
  std::int64_t target;
  pid_t pid = -1;
  std::FILE* report = nullptr;
};

Child Start(std::int64_t target, bool bestTarget, bool firstWayOnly) {
  Child child{target};
  child.report = std::tmpfile();
  if (child.report == nullptr) return child;
  std::cout.flush();
  std::fflush(nullptr);
  child.pid = fork();
  if (child.pid == 0) {
    const std::string text = Report(target, bestTarget, firstWayOnly);
    const bool written = std::fwrite(text.data(), 1, text.size(), child.report) == text.size() &&
                         std::fflush(child.report) == 0;
    _exit(written ? 0 : 1);
  }
  return child;
}

// The child's report, or why there is none.
std::string Finish(Child& child, std::string* problem) {
  if (child.report == nullptr || child.pid < 0) {
    *problem = "no child process";
    if (child.report != nullptr) std::fclose(child.report);
    return {};
  }
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *problem = WIFSIGNALED(status) ? "the child died of signal " + std::to_string(WTERMSIG(status))
                                   : "the child failed";
  }
  std::string report;
  std::rewind(child.report);
  char chunk[65536];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), child.report)) > 0;)
    report.append(chunk, n);
  std::fclose(child.report);
  return report;
}

struct Line {
  std::string way, picture;
  std::uint64_t color = 0, depth = 0;
};

std::vector<Line> Parse(const std::string& report, std::vector<std::string>* problems) {
  std::vector<Line> lines;
  std::istringstream in(report);
  std::string text;
  while (std::getline(in, text)) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t tab; (tab = text.find('\t', from)) != std::string::npos; from = tab + 1)
      fields.push_back(text.substr(from, tab - from));
    fields.push_back(text.substr(from));
    if (fields.size() == 5 && fields[0] == "P") {
      lines.push_back({fields[1], fields[2], std::stoull(fields[3]), std::stoull(fields[4])});
    } else {
      problems->push_back(fields.size() > 1 ? fields[1] : text);
    }
  }
  return lines;
}

void WriteTable(const std::vector<Line>& lines, const char* path) {
  std::FILE* out = std::fopen(path, "w");
  ASSERT_NE(out, nullptr) << path;
  std::fprintf(
      out,
      "// Colour and depth of the golden pictures: 64-bit FNV-1a of the shown frame's pixels\n"
      "// (0x00RRGGBB, in memory order) and of the 16-bit depth buffer, row by row.\n"
      "// Recorded by golden_frames_tests with LITROOM_GOLDEN_RECORD=this file.\n"
      "#pragma once\n\n#include <cstdint>\n\nnamespace golden {\n\n"
      "struct RecordedPicture {\n  const char* name;\n  std::uint64_t color;\n"
      "  std::uint64_t depth;\n};\n\n// One row a picture, as recorded, so that a new recording "
      "reads as its difference.\n"
      "// clang-format off\ninline constexpr RecordedPicture kRecordedPictures[] = {\n");
  for (const Line& line : lines) {
    std::fprintf(out, "    {\"%s\", 0x%016llXull, 0x%016llXull},\n", line.picture.c_str(),
                 static_cast<unsigned long long>(line.color),
                 static_cast<unsigned long long>(line.depth));
  }
  std::fprintf(out, "};\n// clang-format on\n\n}  // namespace golden\n");
  std::fclose(out);
}

TEST(GoldenFrames, EveryInstructionSetThreadCountAndWindowDrawsTheRecordedBytes) {
  const std::vector<std::int64_t> targets = hwy::SupportedAndGeneratedTargets();
  ASSERT_FALSE(targets.empty());
  if (const char* path = std::getenv("LITROOM_GOLDEN_RECORD")) {
    ASSERT_FALSE(kFewerCases) << "a table is recorded from every picture";
    Child child = Start(targets.front(), true, true);
    std::string problem;
    const std::string report = Finish(child, &problem);
    ASSERT_EQ(problem, "");
    std::vector<std::string> problems;
    const std::vector<Line> lines = Parse(report, &problems);
    ASSERT_TRUE(problems.empty()) << problems.front();
    WriteTable(lines, path);
    return;
  }

  std::map<std::string, const RecordedPicture*> recorded;
  for (const RecordedPicture& p : kRecordedPictures) recorded[p.name] = &p;
  // The children draw at once, each on its own instruction set.
  std::vector<Child> children;
  for (const std::int64_t target : targets)
    children.push_back(Start(target, target == targets.front(), false));
  for (Child& child : children) {
    SCOPED_TRACE(hwy::TargetName(child.target));
    std::string problem;
    const std::string report = Finish(child, &problem);
    EXPECT_EQ(problem, "");
    std::vector<std::string> problems;
    const std::vector<Line> lines = Parse(report, &problems);
    for (const std::string& p : problems) ADD_FAILURE() << p;
    EXPECT_FALSE(lines.empty()) << "nothing drawn";
    // Mismatches per way, the first few in full.
    std::map<std::string, int> wrong;
    std::map<std::string, int> drawn;
    for (const Line& line : lines) {
      ++drawn[line.way];
      const auto found = recorded.find(line.picture);
      if (found == recorded.end()) {
        ADD_FAILURE() << line.picture << ": no recorded hash";
        continue;
      }
      const bool colorSame = found->second->color == line.color;
      const bool depthSame = found->second->depth == line.depth;
      if (colorSame && depthSame) continue;
      if (++wrong[line.way] <= 3) {
        ADD_FAILURE() << line.way << ", " << line.picture << ": "
                      << (colorSame ? "" : "colour differs ") << (depthSame ? "" : "depth differs");
      }
    }
    for (const auto& [way, count] : wrong)
      ADD_FAILURE() << way << ": " << count << " of " << drawn[way] << " pictures differ";
  }
}

}  // namespace
}  // namespace golden
