// Runtime figures: the per-frame cost of script updates against a bare virtual-call loop, and the
// cost of building a large scene from its file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/time.h"

namespace {

class Accumulate : public rt::Component {
 public:
  double sum = 0;
  void update() override { sum += rt::Time::deltaTime(); }
};

// The "updates" workload: N live objects, each with one script adding the frame step to a
// double, 3,000 frames of 0.02 s. In the same run, the floor: a bare loop of virtual calls over
// the very same scripts, so the difference is what the engine's frame adds.
void BM_Updates(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int frames = 3000;
  double engineUs = 0, floorUs = 0;
  bool sumOk = true;
  for (auto _ : state) {
    rt::Engine engine;
    std::vector<Accumulate*> scripts;
    for (int i = 0; i < n; ++i)
      scripts.push_back(engine.createObject("o" + std::to_string(i))->addComponent<Accumulate>());
    engine.runFrame(0);  // start steps
    auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) engine.runFrame(0.02);
    auto t1 = std::chrono::steady_clock::now();
    double sum = 0;
    for (auto* s : scripts) sum += s->sum;
    double expected = double(n) * frames * double(0.02f);
    sumOk = sumOk && std::abs(sum - expected) <= 1e-6 * expected;

    std::vector<rt::Component*> same(scripts.begin(), scripts.end());
    auto t2 = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
      for (rt::Component* c : same) c->update();
      benchmark::ClobberMemory();
    }
    auto t3 = std::chrono::steady_clock::now();
    engineUs = std::chrono::duration<double, std::micro>(t1 - t0).count() / frames;
    floorUs = std::chrono::duration<double, std::micro>(t3 - t2).count() / frames;
    state.SetIterationTime(engineUs / 1e6);
  }
  state.counters["engine_us_per_frame"] = engineUs;
  state.counters["floor_us_per_frame"] = floorUs;
  state.counters["ratio"] = floorUs > 0 ? engineUs / floorUs : 0;
  state.counters["sum_ok"] = sumOk ? 1 : 0;
}

std::string bigScene(int n) {
  std::string s = R"({"objects": [)";
  for (int i = 0; i < n; ++i) {
    if (i) s += ",";
    s +=
        R"({"name": "Prop )" + std::to_string(i) + R"(", "tag": "hurdle", "position": [)" +
        std::to_string(i % 100) + ", 0, " + std::to_string(i / 100) +
        R"(], "rotation": [0, 45, 0], "scripts": [{"class": "Renderer", "mesh": "box", "color": [0.5, 0.5, 0.5]}, {"class": "Camera", "fieldOfView": 50}]})";
  }
  return s + "]}";
}

void BM_SceneFile5000(benchmark::State& state) {
  std::string text = bigScene(5000);
  for (auto _ : state) {
    rt::Engine engine;
    auto t0 = std::chrono::steady_clock::now();
    bool ok = engine.loadSceneText(text, "big");
    auto t1 = std::chrono::steady_clock::now();
    if (!ok || engine.objects().size() != 5000) state.SkipWithError("scene did not build");
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}

}  // namespace

BENCHMARK(BM_Updates)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3);
BENCHMARK(BM_SceneFile5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  rt::Log::setStderr(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
