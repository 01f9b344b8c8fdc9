// How many threads a device draws with.
#pragma once

namespace swd3d {

// Largest count taken by default; more cores than this add no speed (figures in the README).
constexpr int kDefaultThreadCap = 16;
// By default a thread draws at least this many pixels of the back buffer, so that a small
// window does not keep every core busy for little: the program's 400 x 400 window takes every
// core it may, a window of 200 x 200 four (figures in the README).
constexpr long kPixelsPerThread = 10000;
// Cores the default leaves to the rest of the machine, the display server that shows the frames
// first: with every core drawing, the server waited for one and the program's caption fell from
// about 7,900 to 5,400 frames/s (figures in the README).
constexpr unsigned kCoresLeftFree = 1;
// A forced count above this is taken as this.
constexpr int kMaxForcedThreads = 256;

// LITROOM_THREADS, when it holds a whole number from 1 up, forces the count; otherwise one
// thread per core the system reports but kCoresLeftFree, at most kDefaultThreadCap and at most
// one per kPixelsPerThread pixels of a `width` x `height` back buffer, and 1 where that leaves
// none.
int DeviceThreadCount(int width, int height);

// The rule above, for a given variable's value (null when unset), core count and pixel count.
int ChooseThreadCount(const char* forced, unsigned cores, long pixels);

}  // namespace swd3d
