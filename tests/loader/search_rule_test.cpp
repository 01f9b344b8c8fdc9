// The loading rule as a separate process sees it (the loader path is read at process start):
// the probe library in the current directory, or in a directory named relatively, is never
// opened, whatever LD_LIBRARY_PATH holds; absolute entries, the program's directory and the
// installed location beside it are searched in that order.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
// RunHost asks for LoaderProbe.dll and the expected paths below end in this name, so the request
// and this constant must change together.
constexpr const char* kProbeFile = "libloaderprobe.so";

// The status stays -1 when the shell cannot be started or the run dies by a signal, which matches
// neither the 0 of a load nor the 1 of a failed one.
struct HostRun {
  int status = -1;
  std::vector<std::string> lines;  // "path: outcome", one per file tried, unindented
};

// Inside single quotes the shell treats only the quote itself specially, so each one closes the
// string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs `host` from `directory` with this LD_LIBRARY_PATH, loading `library` (unset when
// `loaderPath` is null).
HostRun RunHost(const fs::path& host, const fs::path& directory, const char* loaderPath,
                const fs::path& marker, const std::string& library = "LoaderProbe.dll") {
  std::string command =
      "cd " + Quoted(directory) + " && export LOADER_PROBE_MARKER=" + Quoted(marker) + " && ";
  command += loaderPath ? "export LD_LIBRARY_PATH=" + Quoted(loaderPath) : "unset LD_LIBRARY_PATH";
  command += " && exec " + Quoted(host) + " " + Quoted(library);
  HostRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (line.starts_with("  ")) line.erase(0, 2);
    run.lines.push_back(line);
  }
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Cuts at the first ": ", so "/lib/x.so: loaded" gives "/lib/x.so". A line without the separator
// comes back whole, because substr accepts npos as its length.
std::string PathOf(const std::string& line) {
  return line.substr(0, line.find(": "));
}

std::string Joined(const std::vector<std::string>& lines) {
  std::ostringstream text;
  for (const auto& line : lines) text << "\n  " << line;
  return text.str();
}

// A scratch tree: cwd/ is the current directory, and a copy of the probe sits in cwd/, in
// cwd/d/ and in d/ beside it, so ".", "", "d" and "../d" all reach a copy.
class LoaderSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    // This must be a writable array, as mkdtemp replaces the six X characters in place.
    char pattern[] = "/tmp/loader-search-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Resolving links here matters to the prefix check in the relative cases: a path reported with
    // its links resolved would not start with an unresolved root.
    root_ = fs::canonical(pattern);
    cwd_ = root_ / "cwd";
    marker_ = root_ / "marker";
    for (const fs::path& where : {cwd_, cwd_ / "d", root_ / "d"}) PlaceProbe(where);
    host_ = LOAD_HOST_PATH;
    // The rule's own places must not hold a probe of their own.
    const fs::path programDirectory = fs::canonical(host_).parent_path();
    ASSERT_FALSE(fs::exists(programDirectory / kProbeFile));
    ASSERT_FALSE(fs::exists(programDirectory / "../lib/litroom" / kProbeFile));
  }
  void TearDown() override { fs::remove_all(root_); }

  // copy_file throws if the target exists, so a test can place one probe in a directory. Missing
  // parent directories are created, which is also how SetUp makes cwd_.
  static void PlaceProbe(const fs::path& directory, bool cut = false) {
    fs::create_directories(directory);
    fs::copy_file(LOADER_PROBE_PATH, directory / kProbeFile);
    if (cut) fs::resize_file(directory / kProbeFile, 4096);
  }
  bool ProbeRan() const { return fs::exists(marker_); }

  fs::path root_, cwd_, marker_, host_;
};

struct RelativeCase {
  const char* loaderPath;
};
void PrintTo(const RelativeCase& c, std::ostream* out) {
  *out << "LD_LIBRARY_PATH=\"" << c.loaderPath << '"';
}

class RelativeLoaderPath : public LoaderSearch,
                           public ::testing::WithParamInterface<RelativeCase> {};

// Exit status 1 and the missing marker are separate proofs: a library could be opened, run its
// constructor and still be reported as not loaded.
TEST_P(RelativeLoaderPath, NeverOpensALibraryItReaches) {
  const HostRun run = RunHost(host_, cwd_, GetParam().loaderPath, marker_);
  EXPECT_EQ(run.status, 1) << Joined(run.lines);
  EXPECT_FALSE(ProbeRan()) << "a probe's constructor ran:" << Joined(run.lines);
  ASSERT_FALSE(run.lines.empty());
  bool systemDirectoryTried = false;
  for (const std::string& line : run.lines) {
    const std::string path = PathOf(line);
    EXPECT_EQ(path.front(), '/') << line;
    // rfind from position 0 can match only at the start, so this is a prefix test. It also catches
    // a relative entry that was made absolute against the current directory.
    EXPECT_EQ(path.rfind(root_.string(), 0), std::string::npos) << "tried " << line;
    // Without this a host that gave up before searching would pass too; the relative entries must
    // be skipped and the search must go on.
    systemDirectoryTried |= path.rfind("/usr/lib/", 0) == 0 || path.rfind("/lib/", 0) == 0;
  }
  EXPECT_TRUE(systemDirectoryTried) << Joined(run.lines);
}

// To the system loader an empty entry means the current directory, so a leading, trailing or
// doubled colon is as relative as ".". The last case mixes relative entries behind an absolute one
// that does not exist.
INSTANTIATE_TEST_SUITE_P(Entries, RelativeLoaderPath,
                         ::testing::Values(RelativeCase{"."}, RelativeCase{"./"}, RelativeCase{""},
                                           RelativeCase{":/usr/lib"}, RelativeCase{"/usr/lib::"},
                                           RelativeCase{"::"}, RelativeCase{"../d"},
                                           RelativeCase{"d"},
                                           RelativeCase{"/nonexistent:.:../d:d"}));

TEST_F(LoaderSearch, AnAbsoluteEntryIsSearchedAfterTheProgramsOwnPlaces) {
  const std::string entry = (root_ / "d").string();
  const HostRun run = RunHost(host_, cwd_, (".:" + entry + ":../d").c_str(), marker_);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_TRUE(ProbeRan());
  const fs::path programDirectory = fs::canonical(host_).parent_path();
  // Three lines for five candidate places: the "." entry leaves no line at all, and the search
  // ends at the load, before "../d".
  ASSERT_EQ(run.lines.size(), 3u) << Joined(run.lines);
  EXPECT_EQ(PathOf(run.lines[0]), (programDirectory / kProbeFile).string());
  EXPECT_EQ(PathOf(run.lines[1]), (programDirectory / "../lib/litroom" / kProbeFile).string());
  EXPECT_EQ(run.lines[2], entry + "/" + kProbeFile + ": loaded");
}

TEST_F(LoaderSearch, AbsoluteEntriesInTheirOrder) {
  PlaceProbe(root_ / "first");
  PlaceProbe(root_ / "second");
  // The directory listed first was made last and sorts last by name, so neither of those orders
  // can pass for the listed one. Its trailing slash must not show up doubled in the reported path.
  const std::string path = (root_ / "second").string() + "/:" + (root_ / "first").string();
  const HostRun run = RunHost(host_, cwd_, path.c_str(), marker_);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_EQ(run.lines.back(), (root_ / "second" / kProbeFile).string() + ": loaded");
}

// Opening a library that needs one the program has not loaded would make the loader search
// for it along LD_LIBRARY_PATH, relative entries included: it is refused before it is opened.
TEST_F(LoaderSearch, ALibraryNeedingOneNotLoadedIsRefusedUnopened) {
  const fs::path entry = root_ / "needing";
  PlaceProbe(entry);
  fs::copy_file(NEEDING_PROBE_PATH, entry / "libneedingprobe.so");
  const HostRun run =
      RunHost(host_, cwd_, (entry.string() + ":.").c_str(), marker_, "NeedingProbe.dll");
  EXPECT_EQ(run.status, 1) << Joined(run.lines);
  EXPECT_FALSE(ProbeRan()) << Joined(run.lines);
  const std::string refusal = (entry / "libneedingprobe.so").string() +
                              ": needs libloaderprobe.so, which the program has not loaded";
  EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), refusal), run.lines.end())
      << Joined(run.lines);
}

// The program installed as <prefix>/bin/program with its libraries in <prefix>/lib/litroom.
class InstalledLayout : public LoaderSearch {
 protected:
  // The base SetUp has to run first, since it makes root_ and sets host_. Running a copy of the
  // host moves the program's own places into the scratch tree, where a test can fill them.
  void SetUp() override {
    LoaderSearch::SetUp();
    bin_ = root_ / "prefix/bin";
    lib_ = root_ / "prefix/lib/litroom";
    fs::create_directories(bin_);
    fs::copy_file(host_, bin_ / "load_host");
    fs::permissions(bin_ / "load_host", fs::perms::owner_all);
  }
  HostRun Run() { return RunHost(bin_ / "load_host", cwd_, nullptr, marker_); }

  // SetUp creates bin_ but not lib_, which exists only in tests that place a probe there.
  fs::path bin_, lib_;
};

TEST_F(InstalledLayout, FindsTheLibraryInTheInstalledLocation) {
  PlaceProbe(lib_);
  const HostRun run = Run();
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  ASSERT_EQ(run.lines.size(), 2u) << Joined(run.lines);
  EXPECT_EQ(PathOf(run.lines[0]), (bin_ / kProbeFile).string());
  EXPECT_EQ(run.lines[1], (bin_ / "../lib/litroom" / kProbeFile).string() + ": loaded");
}

TEST_F(InstalledLayout, TheProgramsOwnDirectoryComesFirst) {
  PlaceProbe(bin_);
  PlaceProbe(lib_);
  const HostRun run = Run();
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  // Comparing the whole list shows that the search stops at the first load: the copy in lib_ gets
  // no line.
  EXPECT_EQ(run.lines, std::vector<std::string>{(bin_ / kProbeFile).string() + ": loaded"});
}

// A cut copy beside the program is refused unopened, and the search goes on.
TEST_F(InstalledLayout, ACutLibraryIsPassedOver) {
  PlaceProbe(bin_, /*cut=*/true);
  PlaceProbe(lib_);
  const HostRun run = Run();
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  ASSERT_EQ(run.lines.size(), 2u) << Joined(run.lines);
  EXPECT_NE(run.lines[0].find("beyond the end of the file"), std::string::npos) << run.lines[0];
  EXPECT_NE(run.lines[1].find(": loaded"), std::string::npos) << run.lines[1];
}

TEST_F(InstalledLayout, NothingFoundListsEveryFileTried) {
  const HostRun run = Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(ProbeRan());
  // At least three lines means the two places of the program and one or more beyond them, though
  // no loader path is set.
  ASSERT_GE(run.lines.size(), 3u) << Joined(run.lines);
  EXPECT_EQ(run.lines[0], (bin_ / kProbeFile).string() + ": No such file or directory");
  for (const std::string& line : run.lines)
    EXPECT_NE(line.find(": No such file or directory"), std::string::npos) << line;
}

}  // namespace
