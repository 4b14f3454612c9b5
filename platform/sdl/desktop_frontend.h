// The desktop front end as one object: the window, the 3D view, the UI, the inspector, input and
// sound, taking part in the engine's frame as a System (it draws at the frame's drawing step).
//
// Between frames the owner calls pumpEvents() and beforeFrame(); the frame's draw() renders and
// presents. When the window loses focus during play, the level pauses itself: the bindable
// operation "Pause" of the first live script that has one (the level controller in a level) is
// called, unless time already stands still. Minimising the window sends the app to the background
// (Engine::setAppPaused), as a phone does when the player switches away.
//
// Fingers (SDL's touch events) work the on-screen controls as on a phone, several at once
// (Fingers), and the driving screen gets the on-screen steering of the chosen mode (TouchSteering).
//
// Over the game it draws what the simulated ad networks and the consent service show (Overlays);
// while a full-screen ad or the consent form is up, it alone takes the input. With live input the
// consent form waits for the player's answer.
//
// Menus work without a mouse (UiFocus). On a menu panel the arrow keys, the D-pad and the left
// stick move the focus ring, Enter, Space or the pad's A press, Backspace or B press the panel's
// back button. On the driving screen (a panel with pedals) the keys and the pad keep driving; Tab
// and Shift+Tab show and move the ring there, and Enter presses.
#pragma once

#include <SDL.h>
#include <chrono>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/sdl/audio_device.h"
#include "platform/sdl/controls.h"
#include "platform/sdl/desktop_app.h"
#ifdef __EMSCRIPTEN__
#include "platform/sdl/web_app.h"
#endif
#include "platform/sdl/fonts.h"
#include "platform/sdl/inspector.h"
#include "platform/sdl/mesh.h"
#include "platform/sdl/overlays.h"
#include "platform/sdl/scene_renderer.h"
#include "platform/sdl/scene_view.h"
#include "platform/sdl/textures.h"
#include "platform/sdl/touch.h"
#include "platform/sdl/ui_focus.h"
#include "platform/sdl/ui_input.h"
#include "platform/sdl/ui_layout.h"
#include "platform/sdl/ui_painter.h"
#include "platform/sdl/ui_renderer.h"
#include "platform/sdl/window.h"

namespace rt::desktop {

// What the game asks of the platform it runs on.
#ifdef __EMSCRIPTEN__
using WindowApp = WebApp;
#else
using WindowApp = DesktopApp;
#endif

struct FrontendOptions {
  std::string title = "Roadtest";
  bool vsync = true;
  // The keyboard, the pad and the mouse drive the game. Off while a scenario plays it.
  bool liveInput = true;
  // Fingers on the screen press the game's buttons and pedals. A page keeps them while its
  // scenario plays, the browser test touching the controls the scenario waits on (the on-screen
  // steering and the game's own touches stay with liveInput, as the scenario's axes do).
  bool liveTouch = true;
  bool pauseOnFocusLoss = true;
  bool sound = true;
  // Open at this size instead of the remembered one (tests, benchmarks); 0: remembered.
  int width = 0, height = 0;
  // The least wall-clock time between two drawn frames; 0 draws every frame. A scenario plays
  // frames far faster than the software rasteriser draws them, so it shows only some of them,
  // and never spends more than a third of its time drawing (its screenshots draw the frame they
  // take whatever this says).
  double drawInterval = 0;
};

// A stage of drawing a frame: wall-clock time, and CPU time of every thread of the process (the
// software rasteriser's included).
struct StageTime {
  double ms = 0, cpuMs = 0;
};

struct FrameStats {
  double drawMs = 0;  // collecting, drawing and presenting the last frame
  // Where drawMs went. Software OpenGL fills the pixels once the frame is flushed, on threads of
  // its own, so without stage timing (Frontend::setStageTiming) their cost lands in later stages.
  StageTime collect;      // reading the scene for the 3D view, and its batch
  StageTime scene;        // the 3D view: upload, draw calls (and swapping the frame before it,
                          // without stage timing: see Frontend::render())
  StageTime uiBuild;      // UI layout, painting into draw lists, the inspector
  StageTime uiDraw;       // the UI's draw calls
  StageTime present;      // swapping with stage timing, handing the frame over without (and
                          // the screenshot, when one is taken)
  size_t drawn = 0;       // renderers drawn
  size_t culled = 0;      // renderers outside the view
  size_t uiElements = 0;  // UI elements laid out
  int drawCalls = 0;
  size_t triangles = 0;  // in the 3D view
};

class Frontend : public System {
 public:
  explicit Frontend(Engine& engine);
  ~Frontend() override;
  Frontend(const Frontend&) = delete;
  Frontend& operator=(const Frontend&) = delete;

  // Opens the window, installs the desktop app services and the sound. False when no window can
  // be opened (the caller runs headless instead).
  bool open(const FrontendOptions& options);
  void close();

  // Window events, keys, mouse and pad. Returns false once the window was closed.
  bool pumpEvents();
  // Input into rt::Input, the inspector's edits, the mixer following its sources.
  void beforeFrame();
  // The engine's drawing step.
  void draw() override;
  // Draws the current state once more and writes it to a PNG. False, with an error line, if that
  // fails.
  bool captureNow(const std::filesystem::path& file);

  bool closed() const { return closed_; }
  bool helpShown() const { return help_; }
  WindowApp& app() { return app_; }
  Fingers& fingers() { return fingers_; }
  TouchSteering& steering() { return steering_; }
  // The on-screen steering is up: the driving screen, with live input, on a touch screen (a
  // finger was seen, or in a browser).
  bool steeringShown() const { return steeringShown_; }
  Inspector& inspector() { return inspector_; }
  UiInput& ui() { return ui_; }
  UiFocus& focus() { return focus_; }
  const Overlays& overlays() const { return overlays_; }
  Window& window() { return window_; }
  Mixer* mixer() const { return audio_.mixer(); }
  const FrameStats& stats() const { return stats_; }
  // Waits for OpenGL to finish after the 3D view and after the UI, so that each stage's time in
  // stats() holds its own pixels. Slows the frame down: for measuring only.
  void setStageTiming(bool on) { stageTiming_ = on; }

 private:
  Engine& engine_;
  FrontendOptions options_;
  // When the last drawn frame ended, and what it cost (throttled drawing, drawInterval).
  std::chrono::steady_clock::time_point lastDrawn_{};
  double lastDrawCost_ = 0;
  Window window_;
  WindowApp app_;
  MeshLibrary meshes_;
  SceneCollector collector_;
  std::unique_ptr<SceneRenderer> renderer_;
  std::unique_ptr<TextureCache> textures_;
  Fonts fonts_;
  std::unique_ptr<UiPainter> painter_;
  std::unique_ptr<UiRenderer> uiRenderer_;
  UiInput ui_;
  Inspector inspector_;
  Controls controls_;
  MouseTouch touch_;
  Fingers fingers_;
  TouchSteering steering_;
  bool fingerSeen_ = false, steeringShown_ = false;
  AudioDevice audio_;
  Overlays overlays_;
  UiFocus focus_;
  consent::ConsentPresenter* answering_ = nullptr;  // the service told to wait for us
  bool wasModal_ = false;
  // The left stick moves the focus once per push: armed again when it comes back to the middle.
  bool stickArmed_ = true;
  std::vector<SDL_GameController*> pads_;
  std::vector<UiNode> inputNodes_, drawNodes_;
  bool nodesFresh_ = false;
  bool imgui_ = false;
  bool closed_ = false;
  bool help_ = false;
  bool wasTyping_ = false;
  bool added_ = false;
  bool stageTiming_ = false;
  // A frame is drawn and flushed but not yet swapped onto the screen (see render()).
  bool swapPending_ = false;
  bool readySignalled_ = false;
  std::filesystem::path shotPath_;
  bool shotOk_ = false;
  FrameStats stats_;

  const std::vector<UiNode>& nodesForInput();
  // Swaps the frame drawn last onto the screen, if it still waits.
  void presentPending();
  void onKeyDown(const SDL_KeyboardEvent& e);
  void onMouse(const SDL_Event& e);
  void onFinger(const SDL_TouchFingerEvent& e);
  void updateSteering();
  void onWindowEvent(const SDL_WindowEvent& e);
  void onPad(const SDL_Event& e);
  void refreshOverlays();
  // Menu keys; true when the focus took the key.
  bool navigateKey(SDL_Keycode key, uint16_t mod, bool repeat);
  bool navigatePad(SDL_GameControllerButton button);
  void navigateStick(SDL_GameControllerAxis axis, float value);
  void windowControl(const KeyBinding& b);
  void focusLost();
  void render();
  void buildUi(Vec2 size);
  void writeScreenshot();
  void countDrawn();
};

// The first live, enabled script whose class has a bindable "Pause" without argument.
Component* levelPauser(const Engine& engine);

}  // namespace rt::desktop
