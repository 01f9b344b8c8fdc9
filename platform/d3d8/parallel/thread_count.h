// How many threads a device draws with.
#pragma once

namespace swd3d {

// Largest count taken by default; more cores than this add no speed (figures in the README).
constexpr int kDefaultThreadCap = 16;
// A forced count above this is taken as this.
constexpr int kMaxForcedThreads = 256;

// LITROOM_THREADS, when it holds a whole number from 1 up, forces the count; otherwise one
// thread per core the system reports, at most kDefaultThreadCap, and 1 where it reports none.
int DeviceThreadCount();

// The rule above, for a given variable's value (null when unset) and core count.
int ChooseThreadCount(const char* forced, unsigned cores);

}  // namespace swd3d
