// How many threads a device draws with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace swd3d {

// Largest count taken by default; more cores than this add no speed (figures in docs/threads.md).
constexpr int kDefaultThreadCap = 16;
// By default a thread draws at least this many pixels of the back buffer, so that a small
// window does not keep every core busy for little: the program's 400 x 400 window takes every
// core it may, a window of 200 x 200 four (figures in docs/threads.md).
constexpr long kPixelsPerThread = 10000;
// Cores the default leaves to the rest of the machine, the display server that shows the frames
// first: with every core drawing, the server waited for one and the program's caption fell from
// about 7,900 to 5,400 frames/s (figures in docs/threads.md).
constexpr unsigned kCoresLeftFree = 1;
// The largest count that can be forced; a larger one is taken as this.
constexpr int kMaxForcedThreads = 256;

// The variable that forces the count.
constexpr const char* kThreadCountVariable = "LITROOM_THREADS";

// LITROOM_THREADS forces the count when it holds digits only, from 1 up (above
// kMaxForcedThreads it is taken as that); otherwise one thread per usable core but
// kCoresLeftFree, at most kDefaultThreadCap and at most one per kPixelsPerThread pixels of a
// `width` x `height` back buffer, and 1 where that leaves none. A value that is set but not
// taken as it stands is reported on standard error once per process, with the count used; an
// empty value is taken as unset.
int DeviceThreadCount(int width, int height);

// A forced count as written: digits only (no sign, no spaces) and at least 1. Values above
// kMaxForcedThreads, however many digits, come back as kMaxForcedThreads with `capped` set.
struct ForcedCount {
  int count = 0;  // 0 when the text is not a count
  bool capped = false;
};
ForcedCount ParseForcedCount(std::string_view text);

struct ThreadChoice {
  int count = 1;
  // For a forced value not taken as it stands: one line naming it and the count used.
  std::string complaint;
};

// The rule above, for a given variable's value (null when unset), usable core count (0 when
// unknown) and pixel count.
ThreadChoice ChooseThreads(const char* forced, unsigned cores, long pixels);
inline int ChooseThreadCount(const char* forced, unsigned cores, long pixels) {
  return ChooseThreads(forced, cores, pixels).count;
}

// The cores a process may use: `affinityCores` (the CPUs in its affinity mask; 0 when unknown)
// lowered to the tightest cgroup CPU quota among `cpuMaxFiles`, the contents of the cgroup v2
// cpu.max files of its group and the groups above it ("max PERIOD" sets none, "QUOTA PERIOD"
// allows QUOTA/PERIOD cores, rounded up). Unreadable files set no quota.
unsigned UsableCores(unsigned affinityCores, const std::vector<std::string>& cpuMaxFiles);

// UsableCores for this process, falling back to the cores the system reports.
unsigned ProcessCores();

}  // namespace swd3d
