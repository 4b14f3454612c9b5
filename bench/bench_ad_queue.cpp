// Ad-network callbacks handed to the main thread: 8 network threads queue 100,000 actions through
// the primary network's main-thread queue while the main thread runs frames. Prints the actions
// drained per second and the worst frame time; a second case times the one frame that drains a
// backlog of 100,000. Run: ./bench_ad_queue
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/ads/ad_networks.h"
#include "platform/ads/simulated/fake_ad_network.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

constexpr int kThreads = 8;
constexpr int kActions = 100000;

// What a handler's queued work looks like: a handle to check, a shared field to change.
struct Target : rt::Component {};

void queueFromThreads(rt::Handle<Target> target, std::atomic<int>& done) {
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kActions / kThreads; ++i)
        rt::ads::AdNetworks::primary().runOnMainThread([target, &done] {
          if (target.get()) done.fetch_add(1, std::memory_order_relaxed);
        });
    });
  for (auto& th : threads) th.join();
}

double frameMs(rt::Engine& engine) {
  const auto start = std::chrono::steady_clock::now();
  engine.runFrame(1.0 / 60);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

void BM_DrainWhileEightThreadsQueue(benchmark::State& state) {
  rt::Log::setStderr(false);
  rt::Engine engine;
  rt::ads::FakeAdNetworks networks(engine.mainThreadQueue());
  rt::Handle<Target> target(engine.createObject("Target")->addComponent<Target>());
  double worst = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    std::atomic<int> done{0};
    std::thread producers([&] { queueFromThreads(target, done); });
    while (done.load() < kActions) {
      worst = std::max(worst, frameMs(engine));
      ++frames;
    }
    producers.join();
  }
  state.SetItemsProcessed(state.iterations() * kActions);
  state.counters["worst_frame_ms"] = worst;
  state.counters["frames_per_100k"] =
      benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
  rt::Log::setStderr(true);
}
BENCHMARK(BM_DrainWhileEightThreadsQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameDrainingABacklogOf100k(benchmark::State& state) {
  rt::Log::setStderr(false);
  rt::Engine engine;
  rt::ads::FakeAdNetworks networks(engine.mainThreadQueue());
  rt::Handle<Target> target(engine.createObject("Target")->addComponent<Target>());
  double worst = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::atomic<int> done{0};
    queueFromThreads(target, done);
    state.ResumeTiming();
    const double ms = frameMs(engine);
    worst = std::max(worst, ms);
    if (done.load() != kActions) state.SkipWithError("the frame did not drain the backlog");
  }
  state.SetItemsProcessed(state.iterations() * kActions);
  state.counters["worst_frame_ms"] = worst;
  rt::Log::setStderr(true);
}
BENCHMARK(BM_FrameDrainingABacklogOf100k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
