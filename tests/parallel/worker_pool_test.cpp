// The worker pool runs every task of a job exactly once, job after job, whatever the thread
// count, with jobs of fewer tasks than threads, empty jobs, rousing between jobs, and pauses
// long enough for the workers to fall asleep.
#include "platform/d3d8/parallel/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace swd3d {
namespace {

struct Tally {
  std::vector<std::atomic<int>> runs;
  explicit Tally(int count) : runs(static_cast<std::size_t>(count)) {}
  static void Count(void* self, int index, int /*worker*/) {
    static_cast<Tally*>(self)->runs[static_cast<std::size_t>(index)].fetch_add(1);
  }
};

::testing::AssertionResult EachRanOnce(const Tally& tally) {
  for (std::size_t i = 0; i < tally.runs.size(); ++i) {
    if (tally.runs[i].load() != 1)
      return ::testing::AssertionFailure() << "task " << i << " ran " << tally.runs[i].load();
  }
  return ::testing::AssertionSuccess();
}

TEST(WorkerPool, EveryTaskRunsExactlyOnceInEveryJob) {
  const int counts[] = {1, 2, 3, 7, 49, 500};
  for (const int threads : {1, 2, 3, 8}) {
    WorkerPool pool(threads);
    EXPECT_EQ(pool.Threads(), threads);
    for (int round = 0; round < 200; ++round) {
      const int count = counts[round % std::size(counts)];
      Tally tally(count);
      if (round % 3 == 0) pool.Rouse();
      pool.Run(count, &Tally::Count, &tally);
      ASSERT_TRUE(EachRanOnce(tally)) << threads << " threads, round " << round;
      pool.Run(0, &Tally::Count, &tally);
    }
  }
}

// Past the workers' spin, so the job finds them asleep and must wake them.
TEST(WorkerPool, JobsAfterTheWorkersHaveFallenAsleepStillRunEveryTask) {
  WorkerPool pool(4);
  for (int round = 0; round < 3; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    if (round == 1) pool.Rouse();
    Tally tally(64);
    pool.Run(64, &Tally::Count, &tally);
    EXPECT_TRUE(EachRanOnce(tally)) << "round " << round;
  }
}

// A pool of one has no worker: its tasks run on the caller, in order.
TEST(WorkerPool, PoolOfOneRunsTasksInlineInOrder) {
  WorkerPool pool(1);
  struct Order {
    std::thread::id caller = std::this_thread::get_id();
    std::vector<int> seen;
    bool elsewhere = false;
    static void Note(void* self, int index, int worker) {
      auto* order = static_cast<Order*>(self);
      order->seen.push_back(index);
      order->elsewhere |= worker != 0;
      order->elsewhere |= std::this_thread::get_id() != order->caller;
    }
  } order;
  pool.Run(5, &Order::Note, &order);
  EXPECT_EQ(order.seen, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(order.elsewhere);
}

// Tasks keep working memory per worker number, so a number must always be the same thread, two
// threads never share one, and the caller is 0.
TEST(WorkerPool, EachWorkerNumberIsOneThreadAndTheCallerIsZero) {
  constexpr int kThreads = 4;
  constexpr int kTasks = 400;
  struct Seen {
    std::thread::id caller = std::this_thread::get_id();
    std::vector<std::thread::id> byTask = std::vector<std::thread::id>(kTasks);
    std::vector<int> workerOf = std::vector<int>(kTasks, -1);
    static void Note(void* self, int index, int worker) {
      auto* seen = static_cast<Seen*>(self);
      seen->byTask[static_cast<std::size_t>(index)] = std::this_thread::get_id();
      seen->workerOf[static_cast<std::size_t>(index)] = worker;
      // Long enough that several threads take part.
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  };
  WorkerPool pool(kThreads);
  std::vector<std::thread::id> threadOf(kThreads);
  for (int round = 0; round < 5; ++round) {
    Seen seen;
    pool.Run(kTasks, &Seen::Note, &seen);
    for (int k = 0; k < kTasks; ++k) {
      const int worker = seen.workerOf[static_cast<std::size_t>(k)];
      ASSERT_GE(worker, 0);
      ASSERT_LT(worker, kThreads);
      const std::thread::id thread = seen.byTask[static_cast<std::size_t>(k)];
      EXPECT_EQ(worker == 0, thread == seen.caller) << "task " << k;
      auto& known = threadOf[static_cast<std::size_t>(worker)];
      if (known == std::thread::id{}) known = thread;
      EXPECT_EQ(known, thread) << "worker " << worker << " ran on two threads";
    }
  }
}

}  // namespace
}  // namespace swd3d
