// roadtest: the game. Opens a window where there is a display and the front end is built;
// otherwise, or with --headless, runs the same game without drawing.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "examiner/ExamSession.h"
#include "options.h"
#include "platform/automation/scenario.h"
#include "platform/core/app.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/systems.h"
#include "platform/store/data_dir.h"
#include "platform/store/prefs.h"
#include "platform/store/sqlite_store.h"
#include "start_timing.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#ifdef ROADTEST_HAS_FRONTEND
#include "front_end.h"
#include "platform/sdl/frontend.h"
#endif

namespace {

bool haveDisplay() {
#ifdef __EMSCRIPTEN__
  // A page has its canvas; node has none.
  return EM_ASM_INT({ return typeof document != 'undefined' ? 1 : 0; }) != 0;
#endif
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (d && *d) || (w && *w);
}

// The examiner's runs of --examine, or of the headless game started without a scene.
int examine(rt::Engine& engine, const std::string& what, const std::string& breakRule, bool window,
            const roadtest::Options& o) {
  // On the heap: in a page the window's frames run after this function has been left (its stack
  // is given back), and the session must live on under them. The desktop frees it on return.
  auto owned = std::make_unique<exam::ExamSession>(engine, std::cout);
  exam::ExamSession& session = *owned;
  std::string error;
  bool planned = o.novice ? session.planNovice(what, o.seed, o.runs, error)
                          : session.plan(what, breakRule, error);
  if (!planned) {
    std::cerr << "roadtest: " << error << "\n";
    return 2;
  }
#ifdef ROADTEST_HAS_FRONTEND
  if (window) {
    std::string first = session.beginInWindow();
    if (first.empty()) return session.status();
    // In a page the window outlives this call and ends the program itself: the examiner's
    // verdict is its exit status there too.
    if (roadtest::frontEnd()->runWindow(engine, first, "", o.screenshot, o.after, {},
                                        [&session](int) { return session.status(); }))
      return session.status();
    // No window after all (nothing was played yet): the same runs, headless.
  }
#else
  (void)window;
  (void)o;
#endif
  return session.runHeadless();
}

int runHeadless(rt::Engine& engine, const roadtest::Options& o) {
  if (!o.scenario.empty()) {
    rt::ScenarioRunner runner(engine, std::cout);
    exam::addExamineCommand(runner, engine);
    rt::ScenarioResult r = runner.runFile(o.scenario);
    if (!r.ok) {
      std::cerr << "scenario failed: " << r.error << "\n";
      return 1;
    }
    return 0;
  }
  if (o.examine) return examine(engine, *o.examine, o.breakRule, false, o);
  // Headless without a scene: the examiner drives every level and says how each went, so a
  // player without a display sees the game played; with --scene, that scene.
  if (o.scene.empty()) return examine(engine, "all", "", false, o);
  if (!engine.loadSceneNow(o.scene)) return 1;
  const double dt = 1.0 / 60.0;
  if (o.frames) {
    for (int i = 0; i < *o.frames && !rt::App::headless().quitRequested; ++i) engine.runFrame(dt);
  } else {
    double limit = o.seconds.value_or(600.0);
    for (double t = 0; t < limit && !rt::App::headless().quitRequested; t += dt)
      engine.runFrame(dt);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  roadtest::Options o = roadtest::parseOptions(argc, argv);
  if (o.help || !o.error.empty()) {
    if (!o.error.empty()) std::cerr << "roadtest: " << o.error << "\n";
    std::cerr << roadtest::usageText();
    if (o.help) std::cerr << "assets: " << rt::defaultAssetDir().string() << "\n";
    return o.error.empty() ? 0 : 2;
  }

  rt::Log::setStderrLevel(o.quiet ? rt::LogLevel::Error : rt::LogLevel::Debug);
  auto dir = rt::dataDir(o.dataDir);
  if (!o.freshStore) rt::Log::setFile(dir / "roadtest.log");
#ifdef __EMSCRIPTEN__
  // A page keeps its store in the browser: --fresh-store empties it, and what the run commits is
  // kept, so that the next load of the page finds it.
  if (o.freshStore) {
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
      std::filesystem::remove(dir / (std::string("prefs.db") + suffix), ec);
  }
  std::unique_ptr<rt::PrefStore> store = rt::openSqliteStore(dir / "prefs.db");
#else
  std::unique_ptr<rt::PrefStore> store =
      o.freshStore ? rt::makeMemoryStore() : rt::openSqliteStore(dir / "prefs.db");
#endif
  rt::Prefs::use(store.get());

  int status = 0;
  {
    rt::Engine engine;
    rt::EngineSystems systems(engine);
    std::optional<roadtest::StartTiming> timing;
    if (o.timing) timing.emplace(engine, started);
    bool window = !o.headless && haveDisplay();
#ifdef ROADTEST_HAS_FRONTEND
    // Without its module (not built, or its libraries missing) there is no window to open.
    if (window && !roadtest::frontEnd()) window = false;
    if (window && o.examine && o.scenario.empty()) {
      status = examine(engine, *o.examine, o.breakRule, true, o);
    } else if (window) {
      // A display that cannot open a window (no OpenGL 3.3, a dead X server): the headless game.
      std::optional<int> shown = roadtest::frontEnd()->runWindow(
          engine, o.scene, o.scenario, o.screenshot, o.after,
          [&engine](rt::ScenarioRunner& r) { exam::addExamineCommand(r, engine); }, {});
      if (shown)
        status = *shown;
      else
        window = false;
    }
#else
    if (window && !o.headless)
      rt::Log::debug("built without the desktop front end: running headless");
    window = false;
#endif
    if (!window) status = runHeadless(engine, o);
  }
  store->commit();
#ifdef __EMSCRIPTEN__
  // The last commit reaches the browser's storage too (see app/web/pre.js).
  EM_ASM({
    if (Module['roadtestSyncData']) Module['roadtestSyncData']();
  });
#endif
  rt::Prefs::use(nullptr);
  rt::Log::setFile({});
  return status;
}
