#include "platform/d3d8/parallel/worker_pool.h"

#include <chrono>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace swd3d {
namespace {

using Clock = std::chrono::steady_clock;

// How long a worker keeps looking for the next job before it sleeps. Waking a sleeping worker
// costs tens of microseconds and a frame's jobs come a frame apart, so workers spin across the
// gap between frames at the program's rates and sleep when frames stop (minimised window, a box
// on screen). The figures behind the choice are in docs/threads.md.
constexpr auto kWorkerSpin = std::chrono::microseconds(100);
// The caller waits only for tasks already running, so it gives up sooner.
constexpr auto kCallerSpin = std::chrono::microseconds(100);
// Between looks at the clock; a look costs far more than a pause.
constexpr int kPausesPerClockLook = 64;
// Spinning only on pauses for this long, then yielding the processor between looks, so that on
// a machine with more runnable threads than cores the thread being waited for still runs.
constexpr auto kPauseOnly = std::chrono::microseconds(50);

constexpr int kGenerationShift = 48;
constexpr int kCountShift = 24;
constexpr std::uint64_t kFieldMask = (std::uint64_t{1} << 24) - 1;

std::uint32_t GenerationOf(std::uint64_t word) {
  return static_cast<std::uint32_t>(word >> kGenerationShift);
}
std::uint32_t CountOf(std::uint64_t word) {
  return static_cast<std::uint32_t>((word >> kCountShift) & kFieldMask);
}
std::uint32_t IndexOf(std::uint64_t word) {
  return static_cast<std::uint32_t>(word & kFieldMask);
}

// Spins until `done` holds or `spin` has passed.
template <typename Done>
bool SpinUntil(Done done, Clock::duration spin) {
  const Clock::time_point start = Clock::now();
  for (;;) {
    for (int k = 0; k < kPausesPerClockLook; ++k) {
      if (done()) return true;
      CpuPause();
    }
    const Clock::duration spent = Clock::now() - start;
    if (spent >= spin) return done();
    if (spent >= kPauseOnly) std::this_thread::yield();
  }
}

}  // namespace

void CpuPause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

WorkerPool::WorkerPool(int threads) {
  const int wanted = threads > 1 ? threads - 1 : 0;
  workers_.reserve(static_cast<std::size_t>(wanted));
  for (int k = 0; k < wanted; ++k) {
    try {
      workers_.emplace_back([this, k] { WorkerLoop(k + 1); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

WorkerPool::~WorkerPool() {
  Wait();
  stopping_.store(true);
  Publish(0);
  WakeUnderLock(jobPosted_, true);
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::WakeUnderLock(std::condition_variable& sleepers, bool all) {
  { const std::lock_guard<std::mutex> hold(sleep_); }
  if (all) {
    sleepers.notify_all();
  } else {
    sleepers.notify_one();
  }
}

void WorkerPool::Publish(std::uint32_t count) {
  const std::uint32_t generation = GenerationOf(claim_.load(std::memory_order_relaxed)) + 1;
  claim_.store((std::uint64_t{generation} << kGenerationShift) |
               (std::uint64_t{count} << kCountShift));
  // Waking one sleeper costs the caller a few microseconds, waking all of them tens; so the
  // caller wakes one and each worker woken wakes two more.
  if (sleepers_.load() > 0) WakeUnderLock(jobPosted_, false);
}

// Takes the next index of the current job; false once every index is taken. The task and its
// context are read after the claim: a job's fields change only once all its tasks have finished,
// which cannot happen while this claim's task is still to run.
bool WorkerPool::Claim(std::uint64_t& word) {
  word = claim_.fetch_add(1, std::memory_order_acq_rel);
  return IndexOf(word) < CountOf(word);
}

void WorkerPool::RunClaimed(std::uint64_t word, int worker) {
  const Task task = task_.load(std::memory_order_relaxed);
  void* context = context_.load(std::memory_order_relaxed);
  task(context, static_cast<int>(IndexOf(word)), worker);
  if (done_.fetch_add(1) + 1 == CountOf(word) && callerSleeps_.load())
    WakeUnderLock(jobFinished_, true);
}

void WorkerPool::Run(int count, Task task, void* context) {
  Start(count, task, context);
  Wait();
}

void WorkerPool::Start(int count, Task task, void* context) {
  if (count <= 0) return;
  if (workers_.empty()) {
    for (int i = 0; i < count; ++i) task(context, i, 0);
    return;
  }
  task_.store(task, std::memory_order_relaxed);
  context_.store(context, std::memory_order_relaxed);
  done_.store(0, std::memory_order_relaxed);
  jobOpen_ = true;
  jobCount_ = static_cast<std::uint32_t>(count);
  Publish(jobCount_);
}

void WorkerPool::Wait() {
  if (!jobOpen_) return;
  std::uint64_t word = 0;
  while (Claim(word)) RunClaimed(word, 0);
  const auto finished = [&] { return done_.load() == jobCount_; };
  if (!SpinUntil(finished, kCallerSpin)) {
    callerSleeps_.store(true);
    {
      std::unique_lock<std::mutex> hold(sleep_);
      jobFinished_.wait(hold, finished);
    }
    callerSleeps_.store(false);
  }
  jobOpen_ = false;
}

void WorkerPool::Rouse() {
  if (!jobOpen_ && !workers_.empty() && sleepers_.load() > 0) Publish(0);
}

void WorkerPool::WorkerLoop(int worker) {
  std::uint32_t seen = 0;
  for (;;) {
    std::uint64_t word = claim_.load(std::memory_order_acquire);
    // Sequentially consistent, as Publish is: a worker that has counted itself a sleeper
    // either sees the new job here or is woken for it. The last claim may already have seen
    // the job that says stop, so stopping is looked at apart.
    const auto fresh = [&] {
      word = claim_.load();
      return GenerationOf(word) != seen || stopping_.load();
    };
    if (!SpinUntil(fresh, kWorkerSpin)) {
      sleepers_.fetch_add(1);
      {
        std::unique_lock<std::mutex> hold(sleep_);
        jobPosted_.wait(hold, fresh);
      }
      sleepers_.fetch_sub(1);
      for (int k = 0; k < 2 && sleepers_.load() > 0; ++k) WakeUnderLock(jobPosted_, false);
    }
    if (stopping_.load()) return;
    seen = GenerationOf(word);
    while (Claim(word)) RunClaimed(word, worker);
    // A claim may have landed in a job published since; its generation is the one seen.
    seen = GenerationOf(word);
  }
}

}  // namespace swd3d
