/*
 * Replaces the global operator new and delete of the whole executable and, on glibc, malloc,
 * calloc and realloc, so that calls to them can be tallied while counting is armed. An operator
 * new form notes itself, then takes its memory from std::malloc or std::aligned_alloc; on glibc
 * the std::malloc call lands in the replacement at the end and is noted again, in the other
 * counter. Start and Stop share the armed flag and both counters with whichever threads allocate,
 * hence the atomics.
 */
#include "tests/perf/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace perf {
namespace {

// Constant-initialised, so allocations made before static construction see them as zero.
std::atomic<bool> armed{false};
std::atomic<std::uint64_t> operatorNewCalls{0};
std::atomic<std::uint64_t> mallocCalls{0};

// Relaxed order is enough because the counters guard no other data, and fetch_add loses no
// increment when threads allocate at once.
void NoteOperatorNew() {
  if (armed.load(std::memory_order_relaxed))
    operatorNewCalls.fetch_add(1, std::memory_order_relaxed);
}

// Runs inside malloc itself, so it must not allocate: that would re-enter malloc without end.
void NoteMalloc() {
  if (armed.load(std::memory_order_relaxed)) mallocCalls.fetch_add(1, std::memory_order_relaxed);
}

void* AllocateOrNull(std::size_t size) {
  NoteOperatorNew();
  // malloc(0) may return null, which Allocate would turn into bad_alloc, so a request for no bytes
  // asks for one.
  return std::malloc(size == 0 ? 1 : size);
}

void* Allocate(std::size_t size) {
  void* block = AllocateOrNull(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

// aligned_alloc wants a size that is a multiple of the alignment.
void* AllocateAlignedOrNull(std::size_t size, std::align_val_t alignment) {
  NoteOperatorNew();
  const auto align = static_cast<std::size_t>(alignment);
  // Rounds a non-zero size up to the next multiple: 100 bytes at alignment 64 give 163 / 64 = 2,
  // so 128.
  const std::size_t rounded = (size == 0 ? 1 : size + align - 1) / align * align;
  return std::aligned_alloc(align, rounded);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  void* block = AllocateAlignedOrNull(size, alignment);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

// Zeroes the counters before arming, so that nothing counted once armed is wiped.
void AllocationCounter::Start() {
  operatorNewCalls.store(0);
  mallocCalls.store(0);
  armed.store(true);
}

AllocationCounts AllocationCounter::Stop() {
  armed.store(false);
  return {operatorNewCalls.load(), mallocCalls.load()};
}

#if defined(__GLIBC__)
bool CountsMalloc() {
  return true;
}
#else
bool CountsMalloc() {
  return false;
}
#endif

}  // namespace perf

void* operator new(std::size_t size) {
  return perf::Allocate(size);
}
void* operator new[](std::size_t size) {
  return perf::Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return perf::AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return perf::AllocateOrNull(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return perf::AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return perf::AllocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return perf::AllocateAlignedOrNull(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return perf::AllocateAlignedOrNull(size, alignment);
}

// Each form of delete ends in free, which takes blocks from malloc and aligned_alloc alike, so
// size and alignment are ignored.
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(block);
}

#if defined(__GLIBC__)
// The executable's definitions come first in symbol lookup, so every library's calls land here
// and go on to glibc's own allocator under its internal names. free needs no counting.
extern "C" {
// Calling std::malloc in the replacements instead would come straight back to them and recurse.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);

void* malloc(std::size_t size) noexcept {
  perf::NoteMalloc();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  perf::NoteMalloc();
  return __libc_calloc(count, size);
}
// Adds one per call, whether the block grows in place, moves or is new.
void* realloc(void* block, std::size_t size) noexcept {
  perf::NoteMalloc();
  return __libc_realloc(block, size);
}
}
#endif
