// Both programs with a stand-in for the runtime's own dependency (libhwy.so.1) in the current
// directory, reachable through relative LD_LIBRARY_PATH entries. The system loader takes it at
// start, as it would for any program the user starts so; opening the runtime then finds every
// library it needs loaded and searches for nothing, so nothing is loaded while it opens, and
// the runtime calls the stand-in loaded at start. The stand-in's marker says what happened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/render_frames/run_program.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kAtStart = "loaded before the runtime\n";
constexpr const char* kUsedByTheRuntime = "called with the runtime open\n";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PlantedDependency : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/planted-dependency-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = fs::canonical(pattern);
    cwd_ = root_ / "cwd";
    marker_ = root_ / "marker";
    fs::create_directories(cwd_);
    fs::copy_file(VECTOR_LIBRARY_PROBE_PATH, cwd_ / "libhwy.so.1");
  }
  void TearDown() override { fs::remove_all(root_); }

  // The environment for one run: the loader path (unset for null), the marker, no display.
  std::map<std::string, std::optional<std::string>> Environment(const char* loaderPath) const {
    return {{"LD_LIBRARY_PATH", loaderPath ? std::optional<std::string>(loaderPath) : std::nullopt},
            {"LOADER_PROBE_MARKER", marker_.string()},
            {"DISPLAY", std::nullopt},
            {"WAYLAND_DISPLAY", std::nullopt}};
  }
  std::string Marker() const { return fs::exists(marker_) ? ReadAll(marker_) : "(no marker)"; }

  fs::path root_, cwd_, marker_;
};

TEST_P(PlantedDependency, RenderFramesTakesItAtStartOnly) {
  const tests::ProgramRun run = tests::RunProgram(RENDER_FRAMES_PATH, {"--frames", "2"},
                                                  cwd_.string(), Environment(GetParam()));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Marker(), std::string(kAtStart) + kUsedByTheRuntime);
}

// The program on SDL's offscreen driver, ended once it has opened its runtime.
TEST_P(PlantedDependency, TheProgramTakesItAtStartOnly) {
  std::vector<std::string> variables;
  const auto changes = Environment(GetParam());
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable = *entry;
    if (!changes.contains(variable.substr(0, variable.find('='))) &&
        !variable.starts_with("SDL_VIDEODRIVER="))
      variables.push_back(variable);
  }
  for (const auto& [name, value] : changes)
    if (value) variables.push_back(name + "=" + *value);
  variables.push_back("SDL_VIDEODRIVER=offscreen");
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string program = PROJECT1_PATH;
  char* argv[] = {program.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd_.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);

  // Once the runtime has drawn through the stand-in, it has long been opened.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool drawn = false;
  while (!drawn && std::chrono::steady_clock::now() < giveUp) {
    drawn = Marker().find(kUsedByTheRuntime) != std::string::npos;
    if (!drawn) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(drawn) << "the runtime never drew: " << Marker();
  EXPECT_EQ(Marker(), std::string(kAtStart) + kUsedByTheRuntime);
}

INSTANTIATE_TEST_SUITE_P(LoaderPaths, PlantedDependency,
                         ::testing::Values(".", "./", ":/nonexistent"), [](const auto& row) {
                           const std::string path = row.param;
                           return path == "."    ? std::string("dot")
                                  : path == "./" ? std::string("dot_slash")
                                                 : std::string("empty_entry");
                         });

// Without a loader path naming it, it is never loaded at all.
class UnplantedPath : public PlantedDependency {};

TEST_F(UnplantedPath, RenderFramesNeverTakesIt) {
  const tests::ProgramRun run =
      tests::RunProgram(RENDER_FRAMES_PATH, {"--frames", "2"}, cwd_.string(), Environment(nullptr));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(fs::exists(marker_)) << Marker();
}

}  // namespace
