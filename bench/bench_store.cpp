// Cost of a frame's preference commit: 100 writes, then commit(), on a file store in a temporary
// folder (set ROADTEST_BENCH_DIR to measure another disk). Run: ./bench_store
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/store/sqlite_store.h"

namespace {

namespace fs = std::filesystem;

struct TempStore {
  explicit TempStore(rt::SqliteOptions opts) {
    const char* base = getenv("ROADTEST_BENCH_DIR");
    std::string tmpl =
        ((base && *base ? fs::path(base) : fs::temp_directory_path()) / "roadtest-bench-XXXXXX")
            .string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    rt::Log::setStderr(false);
    store = rt::SqliteStore::open(dir / "prefs.db", opts);
    rt::Log::setStderr(true);
    if (!store->persistent()) std::abort();
  }
  ~TempStore() {
    store.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
  std::unique_ptr<rt::SqliteStore> store;
};

// 100 keys: 60 ints, 30 floats, 10 short strings, all changed every frame.
void writeFrame(rt::PrefStore& s, const std::vector<std::string>& keys, int frame) {
  for (int i = 0; i < 100; ++i) {
    if (i < 60) {
      s.setInt(keys[i], frame + i);
    } else if (i < 90) {
      s.setFloat(keys[i], static_cast<float>(frame) * 0.5f + static_cast<float>(i));
    } else {
      s.setString(keys[i], "value " + std::to_string(frame + i));
    }
  }
}

std::vector<std::string> makeKeys() {
  std::vector<std::string> keys;
  for (int i = 0; i < 100; ++i) keys.push_back("Level" + std::to_string(i) + ".BestTime");
  return keys;
}

// Whole frame: 100 writes + commit.
void BM_Frame100Writes(benchmark::State& state) {
  TempStore t(rt::SqliteOptions{.fullSync = state.range(0) != 0});
  const auto keys = makeKeys();
  int frame = 0;
  for (auto _ : state) {
    writeFrame(*t.store, keys, ++frame);
    t.store->commit();
  }
  state.SetLabel(state.range(0) ? "synchronous=FULL" : "synchronous=NORMAL");
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Frame100Writes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// commit() alone, with the 100 writes done outside the timed part.
void BM_Commit100Writes(benchmark::State& state) {
  TempStore t(rt::SqliteOptions{});
  const auto keys = makeKeys();
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    writeFrame(*t.store, keys, ++frame);
    state.ResumeTiming();
    t.store->commit();
  }
  state.SetLabel("synchronous=NORMAL");
}
BENCHMARK(BM_Commit100Writes)->Unit(benchmark::kMicrosecond);

// A frame that wrote nothing: what every frame pays.
void BM_CommitEmptyFrame(benchmark::State& state) {
  TempStore t(rt::SqliteOptions{});
  for (auto _ : state) t.store->commit();
}
BENCHMARK(BM_CommitEmptyFrame);

}  // namespace

BENCHMARK_MAIN();
