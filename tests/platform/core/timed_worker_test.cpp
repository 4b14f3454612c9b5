// The stand-in services' worker: callbacks run on its thread once the clock passes their time,
// before advanceTo() returns, and the thread is left asleep while nothing is due.
#include "platform/core/timed_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace rt::test {
namespace {

TEST(TimedWorker, WakesItsThreadOnlyWhenSomethingFallsDueAndRunsItBeforeReturning) {
  TimedWorker worker("test service");
  std::vector<int> ran;  // written on the worker, read here after advanceTo returned
  std::thread::id on;
  auto wakes = [&] {
    std::lock_guard lock(worker.mutex);
    return worker.wakesLocked();
  };
  for (int i = 1; i <= 100; ++i) worker.advanceTo(i * 0.01);
  EXPECT_EQ(wakes(), 0u) << "an idle frame must not wake the worker";

  {
    std::lock_guard lock(worker.mutex);
    worker.scheduleLocked(0.5, [&] {
      ran.push_back(1);
      on = std::this_thread::get_id();
    });
    worker.scheduleLocked(0.2, [&] { ran.push_back(2); });
  }
  worker.advanceTo(1.1);  // the clock was at 1.0 when they were made: not due yet
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(wakes(), 0u);
  worker.advanceTo(1.2);
  EXPECT_EQ(ran, (std::vector<int>{2}));
  worker.advanceTo(1.6);
  EXPECT_EQ(ran, (std::vector<int>{2, 1}));
  EXPECT_NE(on, std::this_thread::get_id());
  EXPECT_EQ(wakes(), 2u);
  for (int i = 0; i < 50; ++i) worker.advanceTo(2 + i);
  EXPECT_EQ(wakes(), 2u) << "nothing left: the worker sleeps on";
}

TEST(TimedWorker, ACallbackThatSchedulesAnotherIsHeldToTheNextAdvance) {
  TimedWorker worker("test service");
  std::atomic<int> runs{0};
  {
    std::lock_guard lock(worker.mutex);
    worker.scheduleLocked(0, [&] {
      ++runs;
      std::lock_guard inner(worker.mutex);
      worker.scheduleLocked(0, [&] { ++runs; });
    });
  }
  worker.advanceTo(0.1);
  EXPECT_EQ(runs, 1);
  worker.advanceTo(0.1);
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace rt::test
