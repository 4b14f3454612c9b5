#include "platform/sdl/frontend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>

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

int playScenario(Engine& engine, desktop::Frontend& front, const std::string& scenario,
                 const std::string& screenshot, double after,
                 const std::function<void(ScenarioRunner&)>& prepare) {
  ScenarioRunner runner(engine, std::cout);
  if (prepare) prepare(runner);
  runner.addCommand("screenshot", [&front](const std::vector<std::string>& a, std::string& error) {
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
  bool shot = screenshot.empty();
  bool shotOk = true;
  runner.afterFrame = [&] {
    // Once the window is closed the rest of the scenario plays without drawing.
    front.pumpEvents();
    front.beforeFrame();
    if (!shot && Time::realtime() + 1e-9 >= after) {
      shotOk = front.captureNow(screenshot);
      shot = true;
    }
  };
  ScenarioResult r = runner.runFile(scenario);
  if (!shot) shotOk = front.captureNow(screenshot);
  if (!r.ok) {
    std::cerr << "scenario failed: " << r.error << "\n";
    return 1;
  }
  return shotOk ? 0 : 1;
}

int play(Engine& engine, desktop::Frontend& front, const std::string& scene,
         const std::string& screenshot, double after) {
  std::string first = scene;
  if (first.empty() && !engine.buildList().empty()) first = engine.buildList().front();
  if (first.empty()) {
    Log::error("no scene to start: the build list is empty and --scene was not given");
    return 1;
  }
  if (!engine.loadSceneNow(first)) return 1;
  const bool shooting = !screenshot.empty();
  const double shortest = shortestFrame(front.window().sdl());
  auto last = std::chrono::steady_clock::now();
  while (front.pumpEvents() && !front.app().quitRequested()) {
    front.beforeFrame();
    auto now = std::chrono::steady_clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    engine.runFrame(shooting ? kFixedStep : std::clamp(dt, 0.0, kLongestStep));
    if (shooting && Time::realtime() + 1e-9 >= after) return front.captureNow(screenshot) ? 0 : 1;
    // A hidden window, or a display without vsync, presents nothing to wait for: keep the loop
    // from spinning a core at hundreds of frames a second.
    if (SDL_GetWindowFlags(front.window().sdl()) & SDL_WINDOW_MINIMIZED) {
      SDL_Delay(50);
    } else if (!shooting) {
      double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - now).count();
      if (spent < shortest) SDL_Delay(static_cast<Uint32>((shortest - spent) * 1000));
    }
  }
  return 0;
}

}  // namespace

std::optional<int> runWindow(Engine& engine, const std::string& scene, const std::string& scenario,
                             const std::string& screenshot, double after,
                             const std::function<void(ScenarioRunner&)>& prepare) {
  desktop::Frontend front(engine);
  desktop::FrontendOptions options;
  const bool scripted = !scenario.empty(), shooting = !screenshot.empty();
  options.vsync = !shooting;
  options.liveInput = !scripted;
  options.pauseOnFocusLoss = !scripted && !shooting;
  // A scenario in a window is watched as a fast-forward: about 30 drawn frames a second.
  if (scripted) options.drawInterval = 1.0 / 30;
  if (!front.open(options)) {
    Log::error("no window could be opened: running headless");
    return std::nullopt;
  }
  int status = scripted ? playScenario(engine, front, scenario, screenshot, after, prepare)
                        : play(engine, front, scene, screenshot, after);
  front.close();
  return status;
}

}  // namespace rt
