#include "platform/d3d8/parallel/thread_count.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

namespace swd3d {
namespace {

// The value between quotes, with anything that could break the line or hide in it escaped.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string Threads(int count) {
  return std::to_string(count) + (count == 1 ? " thread" : " threads");
}

// A whole number of digits only, or nothing; an overlong one saturates.
std::optional<unsigned long long> Digits(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  unsigned long long value = 0;
  for (const char c : text) {
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 1ULL << 40) break;  // far above anything taken
  }
  return value;
}

// The cores a cpu.max allows, rounded up; nothing when it sets no quota or cannot be read.
std::optional<unsigned> QuotaCores(std::string_view cpuMax) {
  while (!cpuMax.empty() && (cpuMax.back() == '\n' || cpuMax.back() == ' '))
    cpuMax.remove_suffix(1);
  const std::size_t space = cpuMax.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const auto quota = Digits(cpuMax.substr(0, space));
  const auto period = Digits(cpuMax.substr(space + 1));
  if (!quota || !period || *quota == 0 || *period == 0) return std::nullopt;
  return static_cast<unsigned>(
      std::min<unsigned long long>((*quota + *period - 1) / *period, 1U << 20));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

unsigned AffinityCores() {
  // The mask may be wider than the fixed cpu_set_t: grow until it fits.
  for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr) return 0;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, set);
    const bool read = sched_getaffinity(0, size, set) == 0;
    const int count = read ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (read) return static_cast<unsigned>(count);
    if (errno != EINVAL) return 0;
  }
  return 0;
}

// The cpu.max files of this process's cgroup v2 group and of each group above it: a quota on
// any of them holds for the process.
std::vector<std::string> CpuMaxFiles() {
  std::vector<std::string> files;
  std::ifstream groups("/proc/self/cgroup");
  std::string line;
  while (std::getline(groups, line)) {
    if (!line.starts_with("0::/")) continue;  // the v2 hierarchy's line
    std::string group = line.substr(3);
    while (!group.empty() && group != "/") {
      files.push_back(ReadFile("/sys/fs/cgroup" + group + "/cpu.max"));
      group.erase(group.rfind('/'));
    }
    // The top of the hierarchy as this process sees it: in a container, its own group.
    files.push_back(ReadFile("/sys/fs/cgroup/cpu.max"));
  }
  return files;
}

}  // namespace

ForcedCount ParseForcedCount(std::string_view text) {
  const auto value = Digits(text);
  if (!value || *value == 0) return {};
  if (*value > static_cast<unsigned long long>(kMaxForcedThreads)) return {kMaxForcedThreads, true};
  return {static_cast<int>(*value), false};
}

ThreadChoice ChooseThreads(const char* forced, unsigned cores, long pixels) {
  ThreadChoice choice;
  // An empty value is taken as unset, as the shell's `LITROOM_THREADS= program` means.
  if (forced != nullptr && *forced == '\0') forced = nullptr;
  const ForcedCount parsed = forced != nullptr ? ParseForcedCount(forced) : ForcedCount{};
  if (parsed.count != 0 && !parsed.capped) {
    choice.count = parsed.count;
    return choice;
  }
  if (parsed.capped) {
    choice.count = parsed.count;
  } else if (cores > kCoresLeftFree) {
    const long free = static_cast<long>(cores) - kCoresLeftFree;
    const long bySize = std::max<long>(1, pixels / kPixelsPerThread);
    choice.count = static_cast<int>(std::min<long>({free, kDefaultThreadCap, bySize}));
  }
  if (forced != nullptr) {
    choice.complaint = std::string(kThreadCountVariable) + "=" + Quoted(forced) +
                       (parsed.capped ? " is more than " + std::to_string(kMaxForcedThreads)
                                      : std::string(" is not a whole number from 1 up")) +
                       "; drawing on " + Threads(choice.count) + "\n";
  }
  return choice;
}

unsigned UsableCores(unsigned affinityCores, const std::vector<std::string>& cpuMaxFiles) {
  unsigned cores = affinityCores;
  for (const std::string& cpuMax : cpuMaxFiles) {
    if (const auto quota = QuotaCores(cpuMax); quota && (cores == 0 || *quota < cores))
      cores = *quota;
  }
  return cores;
}

unsigned ProcessCores() {
  const unsigned affinity = AffinityCores();
  return UsableCores(affinity != 0 ? affinity : std::thread::hardware_concurrency(), CpuMaxFiles());
}

int DeviceThreadCount(int width, int height) {
  const ThreadChoice choice = ChooseThreads(std::getenv(kThreadCountVariable), ProcessCores(),
                                            static_cast<long>(width) * height);
  // Each device reads the variable; one line per process says what became of it.
  static std::atomic<bool> complained{false};
  if (!choice.complaint.empty() && !complained.exchange(true))
    std::fputs(choice.complaint.c_str(), stderr);
  return choice.count;
}

}  // namespace swd3d
