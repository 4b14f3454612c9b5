// The desktop game's entry point: a window over the engine, for as long as the player plays.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rt {

class Engine;
class ScenarioRunner;
namespace desktop {
class Frontend;
}

// One game in a window, a frame at a time, so that whoever owns the loop drives it: the desktop
// loop in runWindow, the browser's animation frames on the web.
struct WindowRunSetup {
  std::string scene;     // the scene to start, or the first of the build list
  std::string scenario;  // a scenario file to play instead, drawing after every frame
  // A PNG of the window once `after` seconds of real time have been played (in steps of 1/60 s,
  // so the picture is the same on any machine), and then the end.
  std::string screenshot;
  double after = 0;
  std::function<void(ScenarioRunner&)> prepare;  // adds the game's own scenario commands
  // Turns the window's status into the run's (the examiner's verdict, say); none: kept as it is.
  std::function<int(int)> atEnd;
};

class WindowRun {
 public:
  WindowRun(Engine& engine, WindowRunSetup setup);
  ~WindowRun();
  WindowRun(const WindowRun&) = delete;
  WindowRun& operator=(const WindowRun&) = delete;

  // Opens the window and the first scene. False when no window can be opened (nothing was
  // played: the caller runs headless).
  bool start();
  // One frame: events, input, the engine's frame and its drawing. False once the run is over
  // (the window was closed, the game quit, the screenshot was taken). A scenario plays all its
  // frames in its one call on the desktop; in a browser, as many as fit in one display frame,
  // so that the page draws and takes touches between them.
  bool frame();
  // Closes the window; the run's exit status.
  int finish();

 private:
  Engine& engine_;
  WindowRunSetup setup_;
  std::unique_ptr<desktop::Frontend> front_;
  struct ScenarioPlay;
  std::unique_ptr<ScenarioPlay> scenario_;
  bool open_ = false, done_ = false, finished_ = false;
  int status_ = 0;
  double shortest_ = 0;
  std::chrono::steady_clock::time_point last_{};

  void end(int status);
};

// Opens the window and plays (see WindowRunSetup). The window adds the scenario command
// `screenshot FILE`, a picture of the window as it is at that line of the scenario. Returns the
// exit status, or nothing when no window could be opened, in which case the caller runs headless.
// In a browser it does not return once the window is open: the page's animation frames drive the
// game, the caller's stack stays as it is, and when the game ends the window closes and the
// program exits with the status (after `atEnd`).
std::optional<int> runWindow(Engine& engine, const std::string& scene, const std::string& scenario,
                             const std::string& screenshot, double after,
                             const std::function<void(ScenarioRunner&)>& prepare = {},
                             const std::function<int(int)>& atEnd = {});

// The game loads the front end as a module, and only to open a window, so that the headless game
// never loads the window, OpenGL and sound libraries. The module's one exported function,
// kFrontEndEntry, returns this table; the game checks the version before it calls anything. (The
// browser build links the window into the game and calls runWindow itself.)
struct FrontEndModule {
  static constexpr int kVersion = 2;
  int version = kVersion;
  std::optional<int> (*runWindow)(Engine&, const std::string& scene, const std::string& scenario,
                                  const std::string& screenshot, double after,
                                  const std::function<void(ScenarioRunner&)>& prepare,
                                  const std::function<int(int)>& atEnd) = nullptr;
};
inline constexpr const char* kFrontEndEntry = "roadtest_front_end";
// The table itself: what the module's entry hands out, and what the browser build calls directly.
const FrontEndModule* frontEndTable();

}  // namespace rt
