// The desktop game's entry point: a window over the engine, for as long as the player plays.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace rt {

class Engine;
class ScenarioRunner;

// Opens the window and plays: the scene (or the first of the build list), or the scenario with
// drawing after every frame. With `screenshot`, writes a PNG of the window once `after` seconds
// of real time have been played (in steps of 1/60 s, so the picture is the same on any machine)
// and quits. Returns the exit status, or nothing when no window could be opened, in which case
// the caller runs headless. `prepare` adds the game's own commands to the scenario runner; the
// window adds `screenshot FILE`, a picture of the window as it is at that line of the scenario.
std::optional<int> runWindow(Engine& engine, const std::string& scene, const std::string& scenario,
                             const std::string& screenshot, double after,
                             const std::function<void(ScenarioRunner&)>& prepare = {});

// The game loads the front end as a module, and only to open a window, so that the headless game
// never loads the window, OpenGL and sound libraries. The module's one exported function,
// kFrontEndEntry, returns this table; the game checks the version before it calls anything.
struct FrontEndModule {
  static constexpr int kVersion = 1;
  int version = kVersion;
  std::optional<int> (*runWindow)(Engine&, const std::string& scene, const std::string& scenario,
                                  const std::string& screenshot, double after,
                                  const std::function<void(ScenarioRunner&)>& prepare) = nullptr;
};
inline constexpr const char* kFrontEndEntry = "roadtest_front_end";

}  // namespace rt
