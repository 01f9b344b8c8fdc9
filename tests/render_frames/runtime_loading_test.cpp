// The renderer copied where its runtime is missing, cut short, wrong, or reachable only
// through the current directory: it names every file tried with the reason and exits 1;
// installed as <prefix>/bin beside <prefix>/lib/litroom it finds the runtime from anywhere.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "tests/render_frames/run_program.h"

namespace {

namespace fs = std::filesystem;

// A copy of the real runtime in `directory`, cut to `size` bytes unless that is 0.
void PlaceRuntime(const fs::path& directory, std::uintmax_t size = 0) {
  fs::create_directories(directory);
  fs::copy_file(RUNTIME_LIBRARY_PATH, directory / "libd3d8.so");
  if (size != 0) fs::resize_file(directory / "libd3d8.so", size);
}

class RenderFramesRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/render-frames-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = fs::canonical(pattern);
    bin_ = root_ / "prefix/bin";
    cwd_ = root_ / "cwd";
    fs::create_directories(bin_);
    fs::create_directories(cwd_);
    fs::copy_file(RENDER_FRAMES_PATH, bin_ / "render_frames");
  }
  void TearDown() override { fs::remove_all(root_); }

  tests::ProgramRun Run(const char* loaderPath = nullptr) {
    std::map<std::string, std::optional<std::string>> environment{
        {"DISPLAY", std::nullopt}, {"LOADER_PROBE_MARKER", (root_ / "marker").string()}};
    environment["LD_LIBRARY_PATH"] =
        loaderPath ? std::optional<std::string>(loaderPath) : std::nullopt;
    return tests::RunProgram((bin_ / "render_frames").string(), {"--frames", "2"}, cwd_.string(),
                             environment);
  }

  fs::path root_, bin_, cwd_;
};

struct BesideCase {
  const char* name;
  std::function<void(const fs::path& bin)> place;
  std::string reason;  // for the file beside the program
};

void PrintTo(const BesideCase& c, std::ostream* out) {
  *out << c.name;
}

class RenderFramesRuntimeBeside : public RenderFramesRuntime,
                                  public ::testing::WithParamInterface<BesideCase> {};

TEST_P(RenderFramesRuntimeBeside, NamesEachFileTriedAndWhy) {
  GetParam().place(bin_);
  const tests::ProgramRun run = Run();
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  const std::string beside = (bin_ / "libd3d8.so").string();
  EXPECT_EQ(run.err.rfind("render_frames: the runtime library libd3d8.so could not be loaded. "
                          "Files tried:\n  " +
                              beside + ": " + GetParam().reason,
                          0),
            0u)
      << run.err;
  EXPECT_NE(run.err.find("\n  " + (bin_ / "../lib/litroom/libd3d8.so").string() +
                         ": No such file or directory\n"),
            std::string::npos)
      << run.err;
}

const auto kCut = [](std::uintmax_t size) {
  return [size](const fs::path& bin) { PlaceRuntime(bin, size); };
};

INSTANTIATE_TEST_SUITE_P(
    Runtimes, RenderFramesRuntimeBeside,
    ::testing::Values(
        BesideCase{"missing", [](const fs::path&) {}, "No such file or directory"},
        BesideCase{"cut_to_1000_bytes", kCut(1000), "section header table beyond the end"},
        BesideCase{"cut_to_4096_bytes", kCut(4096), "section header table beyond the end"},
        BesideCase{"cut_to_half", kCut(fs::file_size(RUNTIME_LIBRARY_PATH) / 2),
                   "section header table beyond the end"},
        // The loader's own text, when the file passes the check but does not link.
        BesideCase{
            "does_not_link",
            [](const fs::path& bin) { fs::copy_file(UNRESOLVED_PROBE_PATH, bin / "libd3d8.so"); },
            "undefined symbol: NotDefinedAnywhere"},
        BesideCase{"a_directory",
                   [](const fs::path& bin) { fs::create_directory(bin / "libd3d8.so"); },
                   "not a regular file"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RenderFramesRuntime, ALibraryWithoutTheEntryPointIsNamed) {
  fs::copy_file(LOADER_PROBE_PATH, bin_ / "libd3d8.so");
  const tests::ProgramRun run = Run();
  EXPECT_EQ(run.exitCode, 1);
  // The loader's own text names the file and the symbol.
  EXPECT_EQ(run.err, "render_frames: the runtime library libd3d8.so has no Direct3DCreate8: " +
                         (bin_ / "libd3d8.so").string() + ": undefined symbol: Direct3DCreate8\n");
}

// The set-up sequence runs as the program's: its failure is the program's report.
TEST_F(RenderFramesRuntime, AFailedSetUpIsReportedAsTheProgramReportsIt) {
  fs::copy_file(NULL_RUNTIME_PATH, bin_ / "libd3d8.so");
  const tests::ProgramRun run = Run();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "render_frames: InitD3D: An undetermined error occurred inside the Direct3D "
            "subsystem.\n");
}

// A library in the current directory, reachable only through relative loader path entries,
// is never opened: its constructor would leave the marker.
TEST_F(RenderFramesRuntime, NeverFromTheCurrentDirectory) {
  fs::copy_file(LOADER_PROBE_PATH, cwd_ / "libd3d8.so");
  for (const char* loaderPath : {".", "", ":/usr/lib", "../cwd"}) {
    const tests::ProgramRun run = Run(loaderPath);
    EXPECT_EQ(run.exitCode, 1) << "LD_LIBRARY_PATH=" << loaderPath;
    EXPECT_EQ(run.err.find(cwd_.string()), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(root_ / "marker")) << "LD_LIBRARY_PATH=" << loaderPath;
  }
}

TEST_F(RenderFramesRuntime, InstalledItFindsItsRuntimeFromAnyDirectory) {
  PlaceRuntime(root_ / "prefix/lib/litroom");
  const tests::ProgramRun run = Run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("2 frames of 400x400"), std::string::npos) << run.out;
}

TEST_F(RenderFramesRuntime, ACutRuntimeBesideItIsPassedOverForTheInstalledOne) {
  PlaceRuntime(bin_, 4096);
  PlaceRuntime(root_ / "prefix/lib/litroom");
  const tests::ProgramRun run = Run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
}

}  // namespace
