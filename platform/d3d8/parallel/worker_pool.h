// A fixed set of worker threads, started once and kept, that run numbered tasks together with
// the calling thread. Idle workers spin for a short while (the next job usually follows within a
// frame) and then sleep, so an idle device uses no processor time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace swd3d {

// Tells the processor the thread is spinning, so it yields its core's share to a sibling.
void CpuPause();

class WorkerPool {
 public:
  // `worker` says which thread runs the task: 0 for the caller, 1 to Threads() - 1 for the
  // workers, so a task can use working memory of that thread's own.
  using Task = void (*)(void* context, int index, int worker);

  // `threads` counts the caller too: a pool of one starts no thread and runs every task inline.
  // Should the system refuse a thread, the pool runs with those it got.
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int Threads() const { return static_cast<int>(workers_.size()) + 1; }

  // Runs task(context, i, worker) for every i in [0, count), each once, on the workers and the
  // caller; returns when all have finished. Tasks must not throw. Only one thread may call the
  // pool.
  void Run(int count, Task task, void* context);

  // Run in two halves: Start hands the tasks to the workers and returns at once; Wait takes a
  // share of those not yet begun and returns when all have finished. One job at a time: Start
  // again only after Wait. A pool of one runs the tasks in Start.
  void Start(int count, Task task, void* context);
  bool Finished() const { return !jobOpen_ || done_.load() == jobCount_; }
  void Wait();

  // Rouses sleeping workers ahead of a job expected soon, so that it does not wait for them to
  // wake; returns at once. Does nothing while a job is open.
  void Rouse();

 private:
  void WorkerLoop(int worker);
  void Publish(std::uint32_t count);
  bool Claim(std::uint64_t& word);
  void RunClaimed(std::uint64_t word, int worker);
  void WakeUnderLock(std::condition_variable& sleepers, bool all);

  // One word says which job is current, how many tasks it has and how many have been claimed:
  // generation in the top 16 bits, task count in the next 24, claims in the low 24. A worker
  // that claims an index below the count holds a task of that very job, however late it woke.
  std::atomic<std::uint64_t> claim_{0};
  std::atomic<Task> task_{nullptr};
  std::atomic<void*> context_{nullptr};
  std::atomic<std::uint32_t> done_{0};
  // Sleeping: workers wait for a job on jobPosted_, the caller for the last task on
  // jobFinished_. Each counts itself a sleeper before it looks a last time, and whoever would
  // wake it takes the lock when it sees a sleeper, so no wake-up falls between the look and the
  // wait.
  std::mutex sleep_;
  std::condition_variable jobPosted_;
  std::condition_variable jobFinished_;
  std::atomic<int> sleepers_{0};
  std::atomic<bool> callerSleeps_{false};
  std::atomic<bool> stopping_{false};
  // The caller's own view of its job.
  bool jobOpen_ = false;
  std::uint32_t jobCount_ = 0;
  std::vector<std::thread> workers_;
};

}  // namespace swd3d
