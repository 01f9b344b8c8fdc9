// The renderer's screenshot, decoded with libpng, against the same frame drawn in memory by
// the program's code over the runtime linked in: the two paths must agree pixel for pixel.
// And what a failed or interrupted write leaves: the earlier file whole, and nothing else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/scene_rig.h"
#include "tests/render_frames/png_picture.h"
#include "tests/render_frames/run_program.h"

// Handed to posix_spawn below, so that the interrupted renderer gets this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

using tests::DecodePng;
using Picture = tests::PngPicture;

// A file that cannot be opened reads as an empty string. On a pipe this blocks until a writer
// opens it, and returns once the writing end is closed.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Names directly in the directory, hidden ones included, so a temporary file left behind shows up
// whatever it is called. Subdirectories are listed but not entered.
std::set<std::string> Entries(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

// Decodes the whole image rather than checking the signature, so a file cut off partway does not
// pass.
bool IsPng(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

// Gives each test a fresh directory that is also the renderer's working directory: relative
// screenshot names land there, and Entries() shows what a run left behind.
class RenderFramesScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/render-frames-shot-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { fs::remove_all(directory_); }

  tests::ProgramRun Run(const std::vector<std::string>& arguments) {
    return tests::RunProgram(RENDER_FRAMES_PATH, arguments, directory_.string(),
                             {{"DISPLAY", std::nullopt}});
  }
  // As Run, with files limited to 1 KiB, as on a disk that fills up partway through the image.
  tests::ProgramRun RunOnAFullDisk(const std::vector<std::string>& arguments) {
    // The shell counts the limit in 512-byte blocks, so 2 is 1 KiB. An ignored signal stays
    // ignored across exec, so passing the limit makes the write fail with "File too large" instead
    // of SIGXFSZ killing the renderer. The program path becomes $0 and the arguments $@, and exec
    // makes the exit status the renderer's own.
    std::vector<std::string> words{"-c", "ulimit -f 2 && trap '' XFSZ && exec \"$0\" \"$@\"",
                                   RENDER_FRAMES_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return tests::RunProgram("/bin/sh", words, directory_.string(), {{"DISPLAY", std::nullopt}});
  }
  // A first screenshot to lose, or not; its bytes.
  std::string EarlierScreenshot(const std::string& name) {
    // EXPECT rather than ASSERT, which can only be used in functions returning void.
    EXPECT_EQ(Run({"--frames", "1", "--screenshot", name}).exitCode, 0);
    return ReadAll(directory_ / name);
  }

  fs::path directory_;
};

TEST_F(RenderFramesScreenshot, IsTheLastFrameAsTheProgramDrawsIt) {
  constexpr int kFrames = 21;  // the last one with the sphere at 20 orbit steps
  const tests::ProgramRun run =
      Run({"--frames", std::to_string(kFrames), "--screenshot", "shot.png"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Picture shot = DecodePng(directory_ / "shot.png");
  ASSERT_EQ(shot.error, "");
  ASSERT_EQ(shot.width, perf::kSceneSize);
  ASSERT_EQ(shot.height, perf::kSceneSize);

  perf::SceneRig rig;
  ASSERT_TRUE(rig.Ready()) << rig.Problem();
  float angle = 0.0f;
  // Frame 1 is drawn at angle 0, so frame 21 comes after 20 advances. Stepping the angle as the
  // program does, rather than multiplying, keeps the float rounding the same.
  for (int frame = 1; frame < kFrames; ++frame) angle = AdvanceOrbitAngle(angle);
  ASSERT_EQ(rig.RenderAt(angle), S_OK);
  const std::vector<std::uint32_t>& expected = rig.Screen().Frame();
  ASSERT_EQ(shot.pixels.size(), expected.size());
  int different = 0;
  // Each comparison adds 0 or 1. Whole values are compared, so the frame in memory must also have
  // a zero top byte and run from the top row down.
  for (std::size_t i = 0; i < expected.size(); ++i) different += shot.pixels[i] != expected[i];
  EXPECT_EQ(different, 0) << "pixels differ from the frame drawn in memory";

  // And the frame is the scene at that angle, not some other frame of the run.
  ASSERT_EQ(rig.RenderAt(AdvanceOrbitAngle(angle)), S_OK);
  EXPECT_NE(rig.Screen().Frame(), shot.pixels);
}

TEST_F(RenderFramesScreenshot, HasTheRequestedSize) {
  // The sides differ, so a swapped width and height would show.
  const tests::ProgramRun run =
      Run({"--frames", "1", "--size", "96x40", "--screenshot", "wide.png"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Picture shot = DecodePng(directory_ / "wide.png");
  ASSERT_EQ(shot.error, "");
  EXPECT_EQ(shot.width, 96);
  EXPECT_EQ(shot.height, 40);
  // A picture of the scene, not a cleared buffer alone.
  EXPECT_NE(std::count(shot.pixels.begin(), shot.pixels.end(), shot.pixels[0]),
            static_cast<long>(shot.pixels.size()));
}

TEST_F(RenderFramesScreenshot, AnUnwritableFileFailsAndLeavesNothing) {
  const tests::ProgramRun run =
      Run({"--frames", "1", "--screenshot", "missing-directory/shot.png"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("render_frames: the screenshot was not written: "
                         "missing-directory/shot.png: No such file or directory"),
            std::string::npos)
      << run.err;
  // The missing parent directory must not be created on the way to the failure.
  EXPECT_FALSE(fs::exists(directory_ / "missing-directory"));
}

TEST_F(RenderFramesScreenshot, ReplacesAnEarlierOneWhole) {
  const std::string earlier = EarlierScreenshot("shot.png");
  // Owner-only access differs from what a new file gets under the usual umask, so the check below
  // can tell kept permissions from default ones.
  fs::permissions(directory_ / "shot.png", fs::perms::owner_read | fs::perms::owner_write);
  // 30 frames put the sphere elsewhere than 1 frame does, so the new bytes can be told from the
  // earlier ones.
  ASSERT_EQ(Run({"--frames", "30", "--screenshot", "shot.png"}).exitCode, 0);
  const std::string later = ReadAll(directory_ / "shot.png");
  EXPECT_TRUE(IsPng(later));
  EXPECT_NE(later, earlier);
  EXPECT_EQ(fs::status(directory_ / "shot.png").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Entries(directory_), std::set<std::string>{"shot.png"});
}

// Through a link the file it names is replaced; the link stays as it was.
TEST_F(RenderFramesScreenshot, ThroughALinkReplacesTheFileItNames) {
  fs::create_directory(directory_ / "pictures");
  // The target is stored as written and resolved from the link's own directory. Nothing exists
  // there yet, so the link starts out dangling.
  fs::create_symlink("pictures/real.png", directory_ / "link.png");
  fs::create_symlink("link.png", directory_ / "link-to-link.png");
  for (const char* name : {"link.png", "link-to-link.png"}) {
    // Removes what the previous pass wrote, so that each name has to create the file anew. On the
    // first pass there is nothing to remove, which is not an error.
    fs::remove(directory_ / "pictures/real.png");
    const tests::ProgramRun run = Run({"--frames", "1", "--screenshot", name});
    ASSERT_EQ(run.exitCode, 0) << name << ": " << run.err;
    EXPECT_TRUE(fs::is_symlink(directory_ / "link.png"));
    EXPECT_EQ(fs::read_symlink(directory_ / "link.png"), "pictures/real.png");
    EXPECT_TRUE(IsPng(ReadAll(directory_ / "pictures/real.png"))) << name;
    // The temporary file could be made beside the link or beside the file it names, so both
    // directories are checked for leftovers.
    EXPECT_EQ(Entries(directory_ / "pictures"), std::set<std::string>{"real.png"}) << name;
    EXPECT_EQ(Entries(directory_),
              (std::set<std::string>{"link.png", "link-to-link.png", "pictures"}));
  }
}

// What stands at the screenshot's name before the write fails. `name` also becomes the end of the
// test's name, so it keeps to letters, digits and underscores.
struct FullDiskCase {
  const char* name;
  bool earlier;                  // a good screenshot there before
  const char* linkTo = nullptr;  // the name is a link to this
};

// GoogleTest finds this by argument type and prints the case's name in its messages instead of raw
// bytes.
void PrintTo(const FullDiskCase& c, std::ostream* out) {
  *out << c.name;
}

class ScreenshotOnAFullDisk : public RenderFramesScreenshot,
                              public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(ScreenshotOnAFullDisk, LeavesWhatWasThere) {
  const FullDiskCase& c = GetParam();
  // The file whose bytes must survive: the link's target if there is a link, otherwise shot.png
  // itself. The earlier screenshot is written straight to it, without the size limit and before
  // the link exists.
  const std::string file = c.linkTo != nullptr ? c.linkTo : "shot.png";
  const std::string earlier = c.earlier ? EarlierScreenshot(file) : std::string();
  if (c.linkTo != nullptr) fs::create_symlink(c.linkTo, directory_ / "shot.png");
  // Taken after the set-up, so it includes the link. For a link to nothing yet it holds only
  // shot.png, and later.png must not appear.
  const std::set<std::string> before = Entries(directory_);

  const tests::ProgramRun run = RunOnAFullDisk({"--frames", "1", "--screenshot", "shot.png"});
  EXPECT_EQ(run.exitCode, 1);
  // The message gives the name as asked for, even when that is a link to another file.
  EXPECT_NE(run.err.find("render_frames: the screenshot was not written: shot.png: File too large"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Entries(directory_), before);
  if (c.earlier) {
    EXPECT_EQ(ReadAll(directory_ / file), earlier);
  }
  if (c.linkTo != nullptr) {
    EXPECT_TRUE(fs::is_symlink(directory_ / "shot.png"));
  }
}

// Plain name or link, each with and without an earlier file. The first two leave `linkTo` null,
// which means no link.
INSTANTIATE_TEST_SUITE_P(
    Targets, ScreenshotOnAFullDisk,
    ::testing::Values(FullDiskCase{"nothing_before", false}, FullDiskCase{"an_earlier_one", true},
                      FullDiskCase{"a_link_to_an_earlier_one", true, "earlier.png"},
                      FullDiskCase{"a_link_to_nothing_yet", false, "later.png"}),
    [](const auto& row) { return std::string(row.param.name); });

// A device is written in place and never removed: the disk-full device fails the write.
TEST_F(RenderFramesScreenshot, ADeviceIsWrittenInPlaceAndKept) {
  if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  fs::create_symlink("/dev/full", directory_ / "full.png");
  const tests::ProgramRun run = Run({"--frames", "1", "--screenshot", "full.png"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("full.png: No space left on device"), std::string::npos) << run.err;
  // Given enough rights, a rename or a clean-up could replace or delete the device node itself, so
  // it is checked as well as the link.
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_TRUE(fs::is_symlink(directory_ / "full.png"));
  EXPECT_EQ(Entries(directory_), std::set<std::string>{"full.png"});
}

TEST_F(RenderFramesScreenshot, APipeIsWrittenInPlaceAndKept) {
  const fs::path pipe = directory_ / "shot.png";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::string received;
  // Opening a pipe for writing waits for a reader, so the reader needs its own thread, started
  // before the renderer. `received` is looked at only after the join, when the thread has finished
  // with it.
  std::thread reader([&] { received = ReadAll(pipe); });
  const tests::ProgramRun run = Run({"--frames", "1", "--screenshot", "shot.png"});
  reader.join();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(IsPng(received));
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(Entries(directory_), std::set<std::string>{"shot.png"});
}

TEST_F(RenderFramesScreenshot, ADirectoryIsRefusedAndKept) {
  // The directory is empty, so a plain remove() during clean-up would succeed on it; it has to be
  // there afterwards.
  fs::create_directory(directory_ / "shot.png");
  const tests::ProgramRun run = Run({"--frames", "1", "--screenshot", "shot.png"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("shot.png: Is a directory"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::is_directory(directory_ / "shot.png"));
  EXPECT_EQ(Entries(directory_), std::set<std::string>{"shot.png"});
}

// The parameter is the signal number to send.
class InterruptedScreenshot : public RenderFramesScreenshot,
                              public ::testing::WithParamInterface<int> {};

// A signal while a large image is being written ends the program as the signal does, and
// leaves the earlier file as it was, with nothing beside it.
TEST_P(InterruptedScreenshot, LeavesTheEarlierFile) {
  const int signal = GetParam();
  const std::string earlier = EarlierScreenshot("shot.png");

  std::vector<std::string> words{
      RENDER_FRAMES_PATH, "--frames",     "1",       "--warm-up", "0", "--size",
      "4096x4096",        "--screenshot", "shot.png"};
  // The pointers refer to the strings in `words`, which must stay unchanged until the spawn. The
  // list ends with a null pointer, as exec requires.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Spawned here rather than through RunProgram, which returns only the result of a finished run:
  // this test needs the process id while the renderer is still writing.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Takes effect in the child only, so the test's own working directory does not change.
  posix_spawn_file_actions_addchdir_np(&actions, directory_.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Whatever this test runner ignores, the renderer starts with the signals' usual actions.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t standard;
  sigemptyset(&standard);
  sigaddset(&standard, signal);
  posix_spawnattr_setsigdefault(&attributes, &standard);
  // Without this flag the spawn would disregard the signal set above.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  // posix_spawn returns the error number itself, 0 for success.
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);

  // Once the temporary file appears the image is being written.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool writing = false;
  int status = 0;
  while (!writing && std::chrono::steady_clock::now() < giveUp) {
    // The directory starts with shot.png alone, so a second entry is the temporary file. The short
    // sleep lets the signal follow soon after it appears, while there is still image left to
    // write.
    writing = Entries(directory_).size() > 1;
    if (!writing) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // Sent even after giving up, so that waitpid does not sit through the rest of the run. The child
  // has not been waited for yet, so the id still belongs to it.
  kill(pid, signal);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(writing) << "the image was never being written";
  // The status must show death by the signal itself; an ordinary exit with a code such as 130
  // would not pass.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << std::hex << status;
  EXPECT_EQ(ReadAll(directory_ / "shot.png"), earlier);
  EXPECT_EQ(Entries(directory_), std::set<std::string>{"shot.png"});
}

// sigabbrev_np gives the name without its prefix, so the tests end in INT and TERM.
INSTANTIATE_TEST_SUITE_P(Signals, InterruptedScreenshot, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& row) { return std::string(sigabbrev_np(row.param)); });

}  // namespace
