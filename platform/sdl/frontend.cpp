#include "platform/sdl/frontend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/automation/scenario.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/sdl/desktop_frontend.h"

namespace rt {

namespace {

constexpr double kFixedStep = 1.0 / 60.0;
// A longer real step (a breakpoint, a dragged window) is played as this, not as a leap.
constexpr double kLongestStep = 0.1;

// A little under one refresh of the window's display: with working vsync no frame is that short.
double shortestFrame(SDL_Window* window) {
  SDL_DisplayMode mode;
  int hz = SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate
                                                                                 : 60;
  return 0.9 / hz;
}

}  // namespace

// A scenario played in the window: the runner plays its lines, the window draws after its
// frames and adds `screenshot FILE`.
struct WindowRun::ScenarioPlay {
  ScenarioRunner runner;
  desktop::Frontend& front;
  std::string screenshot;
  double after = 0;
  bool shot = false, shotOk = true;

  ScenarioPlay(Engine& engine, desktop::Frontend& f, const WindowRunSetup& setup)
      : runner(engine, std::cout), front(f), screenshot(setup.screenshot), after(setup.after) {
    if (setup.prepare) setup.prepare(runner);
    runner.addCommand("screenshot", [this](const std::vector<std::string>& a, std::string& error) {
      if (a.size() != 2) {
        error = "screenshot FILE: one file name";
        return false;
      }
      std::filesystem::path file = a[1];
      std::error_code ec;
      if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
      if (front.captureNow(file)) return true;
      error = "screenshot " + a[1] + " could not be written";
      return false;
    });
    shot = screenshot.empty();
    runner.afterFrame = [this] {
      // Once the window is closed the rest of the scenario plays without drawing.
      front.pumpEvents();
      front.beforeFrame();
      if (!shot && Time::realtime() + 1e-9 >= after) {
        shotOk = front.captureNow(screenshot);
        shot = true;
      }
    };
  }

  // The run's status once the runner has ended.
  int status() {
    if (!shot) shotOk = front.captureNow(screenshot);
    const ScenarioResult& r = runner.result();
    if (!r.ok) {
      std::cerr << "scenario failed: " << r.error << "\n";
      return 1;
    }
    return shotOk ? 0 : 1;
  }
};

WindowRun::WindowRun(Engine& engine, WindowRunSetup setup)
    : engine_(engine),
      setup_(std::move(setup)),
      front_(std::make_unique<desktop::Frontend>(engine)) {}

WindowRun::~WindowRun() = default;

bool WindowRun::start() {
  desktop::FrontendOptions options;
  const bool scripted = !setup_.scenario.empty(), shooting = !setup_.screenshot.empty();
  options.vsync = !shooting;
  options.liveInput = !scripted;
#ifdef __EMSCRIPTEN__
  options.liveTouch = true;
#else
  options.liveTouch = !scripted;
#endif
  options.pauseOnFocusLoss = !scripted && !shooting;
  // A scenario in a window is watched as a fast-forward: about 30 drawn frames a second.
  if (scripted) options.drawInterval = 1.0 / 30;
  if (!front_->open(options)) {
    Log::error("no window could be opened: running headless");
    return false;
  }
  open_ = true;
  if (scripted) return true;
  std::string first = setup_.scene;
  if (first.empty() && !engine_.buildList().empty()) first = engine_.buildList().front();
  if (first.empty()) {
    Log::error("no scene to start: the build list is empty and --scene was not given");
    end(1);
  } else if (!engine_.loadSceneNow(first)) {
    end(1);
  }
  shortest_ = shortestFrame(front_->window().sdl());
  last_ = std::chrono::steady_clock::now();
  return true;
}

void WindowRun::end(int status) {
  if (done_) return;
  done_ = true;
  status_ = status;
}

bool WindowRun::frame() {
  if (done_) return false;
  if (!setup_.scenario.empty()) {
    // The scenario runner plays its frames itself, drawing after them.
    if (!scenario_) {
      scenario_ = std::make_unique<ScenarioPlay>(engine_, *front_, setup_);
      if (!scenario_->runner.beginFile(setup_.scenario)) {
        end(scenario_->status());
        return false;
      }
    }
#ifdef __EMSCRIPTEN__
    // The page draws and takes touches between display frames: give each back after a display
    // frame's worth of the scenario (at least one of its frames).
    // At `pace realtime`, one of its frames per display frame.
    const auto giveBack = std::chrono::steady_clock::now() + std::chrono::milliseconds(12);
    while (scenario_->runner.step())
      if (scenario_->runner.realtime || std::chrono::steady_clock::now() >= giveBack) return true;
#else
    while (scenario_->runner.step()) {
    }
#endif
    end(scenario_->status());
    return false;
  }
  if (!front_->pumpEvents() || front_->app().quitRequested()) {
    end(0);
    return false;
  }
  const bool shooting = !setup_.screenshot.empty();
  front_->beforeFrame();
  auto now = std::chrono::steady_clock::now();
  double dt = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  engine_.runFrame(shooting ? kFixedStep : std::clamp(dt, 0.0, kLongestStep));
  if (shooting && Time::realtime() + 1e-9 >= setup_.after) {
    end(front_->captureNow(setup_.screenshot) ? 0 : 1);
    return false;
  }
#ifndef __EMSCRIPTEN__
  // A hidden window, or a display without vsync, presents nothing to wait for: keep the loop
  // from spinning a core at hundreds of frames a second. (The browser paces its own frames.)
  if (SDL_GetWindowFlags(front_->window().sdl()) & SDL_WINDOW_MINIMIZED) {
    SDL_Delay(50);
  } else if (!shooting) {
    double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - now).count();
    if (spent < shortest_) SDL_Delay(static_cast<Uint32>((shortest_ - spent) * 1000));
  }
#endif
  return true;
}

int WindowRun::finish() {
  if (open_) front_->close();
  open_ = false;
  if (!finished_) {
    finished_ = true;
    if (setup_.atEnd) status_ = setup_.atEnd(status_);
  }
  return status_;
}

#ifdef __EMSCRIPTEN__
namespace {
// One browser animation frame: one frame of the game. When the game ends the loop stops, the
// window closes and the program exits with the run's status (the page reads it).
void browserFrame(void* arg) {
  auto* run = static_cast<WindowRun*>(arg);
  if (run->frame()) return;
  emscripten_cancel_main_loop();
  const int status = run->finish();
  delete run;
  emscripten_force_exit(status);
}
}  // namespace
#endif

std::optional<int> runWindow(Engine& engine, const std::string& scene, const std::string& scenario,
                             const std::string& screenshot, double after,
                             const std::function<void(ScenarioRunner&)>& prepare,
                             const std::function<int(int)>& atEnd) {
  WindowRunSetup setup{scene, scenario, screenshot, after, prepare, atEnd};
#ifdef __EMSCRIPTEN__
  auto run = std::make_unique<WindowRun>(engine, std::move(setup));
  if (!run->start()) return std::nullopt;
  // Never returns: the page's animation frames call browserFrame from now on, and the caller's
  // stack (the engine, the store) stays as it is until the program exits.
  emscripten_set_main_loop_arg(browserFrame, run.release(), 0, 1);
  return std::nullopt;  // not reached
#else
  WindowRun run(engine, std::move(setup));
  if (!run.start()) return std::nullopt;
  while (run.frame()) {
  }
  return run.finish();
#endif
}

const FrontEndModule* frontEndTable() {
  static const FrontEndModule table{
      FrontEndModule::kVersion,
      [](Engine& engine, const std::string& scene, const std::string& scenario,
         const std::string& screenshot, double after,
         const std::function<void(ScenarioRunner&)>& prepare,
         const std::function<int(int)>& atEnd) {
        return runWindow(engine, scene, scenario, screenshot, after, prepare, atEnd);
      }};
  return &table;
}

}  // namespace rt
