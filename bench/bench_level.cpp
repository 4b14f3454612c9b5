// The real game's frame: level T1_L11 standing still and with the driving examiner at the wheel,
// each frame timed on its own (median and 99th percentile), and the examined run's game time
// over the wall time it took. The same again with 10,000 and 100,000 extra static props (a
// renderer each, far off the route, before the level's own objects in the scene), so that a frame
// cost which grows with the scenery shows; and with props that also carry a box collider, which
// puts each into the physics world as well. The examined run's first frame is shown on its own:
// it is where the level's colliders enter the physics world. Last, the headless game started as a
// player starts it, to the first frame of the menu: milliseconds, and shared libraries loaded.
//
// build/release/bench/bench_level [--props N,N,...] [--colliders 0|1] [--standing-frames N]
//                                 [--starts N]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "data/PrefKeys.h"
#include "examiner/Examiner.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/systems.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kLevel = "T1_L11";
constexpr int kLevelNumber = 11;

double us(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

struct Spread {
  double median = 0, p99 = 0;
};

Spread spread(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * v.size()))]; };
  return {at(0.5), at(0.99)};
}

// The level's file with `props` static props added as one root before its own objects.
std::string levelText(int props, bool solid) {
  std::ifstream in(std::string(ROADTEST_ASSET_DIR) + "/scenes/" + kLevel + ".json");
  nlohmann::json scene = nlohmann::json::parse(in);
  if (props == 0) return scene.dump();
  nlohmann::json kids = nlohmann::json::array();
  const int side = static_cast<int>(std::ceil(std::sqrt(props)));
  for (int i = 0; i < props; ++i) {
    // A field of boxes 3 m apart, a few kilometres from the town.
    float x = 4000.0f + 3.0f * static_cast<float>(i % side);
    float z = 4000.0f + 3.0f * static_cast<float>(i / side);
    nlohmann::json scripts = {{{"class", "Renderer"}, {"mesh", "box"}, {"color", "#8d8d8d"}}};
    if (solid) scripts.push_back({{"class", "BoxCollider"}, {"size", {1, 1, 1}}});
    kids.push_back(
        {{"name", "Prop" + std::to_string(i)}, {"position", {x, 0.5, z}}, {"scripts", scripts}});
  }
  auto& objects = scene["objects"];
  objects.insert(objects.begin(), nlohmann::json{{"name", "Props"}, {"children", kids}});
  return scene.dump();
}

struct LevelFigures {
  Spread standing, driving;
  double speedup = 0;  // game time of the examined run over its wall time
  double firstMs = 0;  // the examined run's first frame
  double gameSeconds = 0;
  bool passed = false;
};

// A fresh engine and store for each measurement, as the examiner's own runs have.
struct Stage {
  std::unique_ptr<rt::PrefStore> store = rt::makeMemoryStore();
  rt::PrefStore* previous = &rt::Prefs::store();
  std::unique_ptr<rt::Engine> engine;
  std::unique_ptr<rt::EngineSystems> systems;
  Stage() {
    rt::Prefs::use(store.get());
    rt::Prefs::setInt(PrefKeys::LevelSelected, kLevelNumber);
    rt::Prefs::setInt(PrefKeys::UnlockedLevel, kLevelNumber);
    engine = std::make_unique<rt::Engine>();
    systems = std::make_unique<rt::EngineSystems>(*engine);
    rt::Time::setTimeScale(1);
  }
  ~Stage() {
    systems.reset();
    engine.reset();
    rt::Prefs::use(previous);
  }
};

Spread standing(const std::string& text, int frames) {
  Stage stage;
  if (!stage.engine->loadSceneText(text, kLevel, kLevel)) return {};
  for (int i = 0; i < 10; ++i) stage.engine->runFrame(1.0 / 60);
  std::vector<double> t;
  t.reserve(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    auto t0 = Clock::now();
    stage.engine->runFrame(1.0 / 60);
    t.push_back(us(Clock::now() - t0));
  }
  return spread(std::move(t));
}

void driving(const std::string& text, LevelFigures& out) {
  Stage stage;
  rt::Engine& engine = *stage.engine;
  Examiner* examiner = nullptr;
  engine.onSceneLoaded = [&](const std::string&) {
    examiner = engine.createObject("Examiner")->addComponent<Examiner>();
    examiner->levelJustLoaded = true;
  };
  if (!engine.loadSceneText(text, kLevel, kLevel) || !examiner) return;
  engine.onSceneLoaded = nullptr;
  rt::Handle<Examiner> held = examiner;
  const double step = 1.0 / 50;  // the examiner's headless step
  const double game0 = rt::Time::time();
  std::vector<double> t;
  double wall = 0;
  for (long f = 0; held && !held->finished() && f < 100000; ++f) {
    auto t0 = Clock::now();
    engine.runFrame(step);
    double d = us(Clock::now() - t0);
    wall += d;
    t.push_back(d);
  }
  if (!held) return;
  out.passed = held->finished() && held->report().passed();
  out.gameSeconds = rt::Time::time() - game0;
  out.speedup = wall > 0 ? out.gameSeconds / (wall / 1e6) : 0;
  out.firstMs = t.empty() ? 0 : t.front() / 1000;
  out.driving = spread(std::move(t));
}

struct StartFigures {
  double firstFrameMs = -1;  // spawn to the game's line at its first frame
  double exitMs = 0;         // spawn to exit
  std::string line;          // what the game said
};

// Runs the game as a player would run it headless, to the first frame of the menu.
StartFigures startOnce() {
  StartFigures f;
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return f;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFd[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
  std::vector<std::string> args = {ROADTEST_BIN, "--headless", "--fresh-store",
                                   "--quiet",    "--scene",    "MainMenuScene",
                                   "--frames",   "1",          "--timing"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto t0 = Clock::now();
  pid_t pid = 0;
  int rc = posix_spawn(&pid, ROADTEST_BIN, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFd[1]);
  if (rc != 0) {
    close(pipeFd[0]);
    return f;
  }
  std::string text;
  char buf[512];
  for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;) {
    text.append(buf, static_cast<size_t>(n));
    if (f.firstFrameMs < 0 && text.find("start-up") != std::string::npos &&
        text.find('\n', text.find("start-up")) != std::string::npos)
      f.firstFrameMs = us(Clock::now() - t0) / 1000;
  }
  close(pipeFd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  f.exitMs = us(Clock::now() - t0) / 1000;
  size_t at = text.find("start-up");
  if (at != std::string::npos) f.line = text.substr(at, text.find('\n', at) - at);
  return f;
}

std::vector<int> parseList(const char* s) {
  std::vector<int> out;
  std::stringstream in(s);
  for (std::string item; std::getline(in, item, ',');) out.push_back(std::atoi(item.c_str()));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> props = {0, 10000, 100000};
  int standingFrames = 600;
  int starts = 20;
  bool colliders = true;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--props")) props = parseList(argv[i + 1]);
    if (!std::strcmp(argv[i], "--standing-frames")) standingFrames = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--starts")) starts = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--colliders")) colliders = std::atoi(argv[i + 1]) != 0;
  }
  rt::Log::setStderrLevel(rt::LogLevel::Error);

  std::printf("%s, one frame at a time (µs)\n", kLevel);
  std::printf("%8s %-9s | %9s %9s | %9s %9s %8s | %7s %11s %s\n", "props", "kind", "stand med",
              "stand p99", "drive med", "drive p99", "1st ms", "game s", "game/wall", "run");
  LevelFigures none;  // the level as it is: the row both kinds of props are held against
  bool haveNone = false;
  for (bool solid : {false, true}) {
    LevelFigures last;
    for (int n : props) {
      if (solid && (n == 0 || !colliders)) continue;
      const std::string text = levelText(n, solid);
      LevelFigures f;
      f.standing = standing(text, standingFrames);
      driving(text, f);
      if (n == 0) {
        none = f;
        haveNone = true;
      }
      last = f;
      std::printf("%8d %-9s | %9.1f %9.1f | %9.1f %9.1f %8.1f | %7.1f %10.0fx %s\n", n,
                  solid ? "+collider" : "renderer", f.standing.median, f.standing.p99,
                  f.driving.median, f.driving.p99, f.firstMs, f.gameSeconds, f.speedup,
                  f.passed ? "passed" : "NOT PASSED");
      std::fflush(stdout);
    }
    if (haveNone && props.back() > 0 && none.standing.median > 0 && none.driving.median > 0 &&
        (colliders || !solid))
      std::printf("%d %s props against none: standing %.2fx, driving %.2fx (median)\n",
                  props.back(), solid ? "collider" : "renderer",
                  last.standing.median / none.standing.median,
                  last.driving.median / none.driving.median);
  }

  std::vector<double> first, exits;
  std::string line;
  for (int i = 0; i < starts; ++i) {
    StartFigures s = startOnce();
    if (s.firstFrameMs >= 0) first.push_back(s.firstFrameMs);
    exits.push_back(s.exitMs);
    if (!s.line.empty()) line = s.line;
  }
  std::printf("\nheadless start-up to the menu's first frame, %d runs\n", starts);
  if (!first.empty())
    std::printf("  from spawn to the first frame: median %.1f ms\n", spread(first).median);
  std::printf("  from spawn to exit after one frame: median %.1f ms\n", spread(exits).median);
  std::printf("  the game says: %s\n", line.empty() ? "(nothing: no --timing)" : line.c_str());
  return 0;
}
