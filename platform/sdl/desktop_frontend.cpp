#include "platform/sdl/desktop_frontend.h"

#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/time.h"
#include "platform/sdl/gl.h"
#include "platform/sdl/screenshot.h"
#include "platform/vehicle/vehicle.h"

namespace rt::desktop {

namespace {
constexpr int64_t kMouseFinger = -2;  // the mouse on the on-screen steering
}  // namespace

Component* levelPauser(const Engine& engine) {
  for (auto& o : engine.objects()) {
    if (!o->live()) continue;
    for (auto& c : o->components()) {
      if (!c->enabled()) continue;
      const OpInfo* op = c->type().op("Pause");
      if (op && op->arg == ArgKind::None) return c.get();
    }
  }
  return nullptr;
}

Frontend::Frontend(Engine& engine)
    : engine_(engine), meshes_(engine.assetDir()), collector_(meshes_), inspector_(engine) {}

Frontend::~Frontend() {
  close();
}

bool Frontend::open(const FrontendOptions& options) {
  options_ = options;
  WindowSize size = storedWindowSize();
  if (options.width > 0 && options.height > 0) size = {options.width, options.height};
  if (!window_.open(options.title, size, options.vsync)) return false;
  if (!window_.setIcon(engine_.assetDir() / "textures" / "roadtest.png"))
    Log::error("the window's icon (textures/roadtest.png) cannot be read");
  renderer_ = std::make_unique<SceneRenderer>();
  if (!renderer_->init(engine_.assetDir())) {
    close();
    return false;
  }
  textures_ = std::make_unique<TextureCache>(engine_.assetDir());

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  imgui_ = true;
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the inspector's layout is not worth a file in the player's folder
  ImGui::StyleColorsDark();
  fonts_.load(engine_.assetDir());
  io.FontDefault = fonts_.inspector();
  ImGui_ImplSDL2_InitForOpenGL(window_.sdl(), window_.context());
  uiRenderer_ = std::make_unique<UiRenderer>();
  if (!uiRenderer_->init()) {
    close();
    return false;
  }
  painter_ = std::make_unique<UiPainter>(fonts_, *textures_);

  // Typing goes to the game only while one of its text inputs has focus.
  SDL_StopTextInput();
  app_.attach(window_.sdl());
  App::use(&app_);
  if (options.sound) audio_.open(engine_.assetDir());
#ifdef __EMSCRIPTEN__
  // A page is played on a phone as often as not: its steering is on screen from the start.
  fingerSeen_ = true;
  app_.watchTilt();
#endif
  engine_.addSystem(this);
  added_ = true;
  closed_ = false;
  return true;
}

void Frontend::close() {
  if (added_) engine_.removeSystem(this);
  added_ = false;
  if (answering_ && answering_ == consent::ConsentPresenter::current())
    answering_->setAnsweredByPlayer(false);
  answering_ = nullptr;
  audio_.close();
  if (&App::get() == &app_) App::use(nullptr);
  for (SDL_GameController* p : pads_) SDL_GameControllerClose(p);
  pads_.clear();
  painter_.reset();
  uiRenderer_.reset();
  if (imgui_) {
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    imgui_ = false;
  }
  textures_.reset();
  renderer_.reset();
  window_.close();
}

const std::vector<UiNode>& Frontend::nodesForInput() {
  if (!nodesFresh_) layoutUi(engine_, window_.size(), inputNodes_);
  nodesFresh_ = true;
  return inputNodes_;
}

bool Frontend::pumpEvents() {
  if (closed_ || !window_.sdl()) return false;
  nodesFresh_ = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (imgui_) ImGui_ImplSDL2_ProcessEvent(&e);
    switch (e.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT:
        onWindowEvent(e.window);
        break;
      case SDL_KEYDOWN:
        Input::setDevice(Input::Device::Keyboard);
        onKeyDown(e.key);
        break;
      case SDL_KEYUP:
        if (options_.liveInput) controls_.keyUp(engine_, e.key.keysym.sym);
        break;
      case SDL_TEXTINPUT:
        if (options_.liveInput) ui_.textTyped(e.text.text);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEMOTION:
        onMouse(e);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION:
        onFinger(e.tfinger);
        break;
      default:
        onPad(e);
        break;
    }
  }
  bool typing = ui_.typing();
  if (typing != wasTyping_) {
    // Typed letters are text, not driving: let go of every key first.
    if (typing) {
      controls_.releaseAll(engine_);
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
    wasTyping_ = typing;
  }
  return !closed_;
}

void Frontend::onWindowEvent(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      window_.resized();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focusLost();
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (options_.pauseOnFocusLoss) engine_.setAppPaused(true);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (options_.pauseOnFocusLoss && engine_.appPaused()) engine_.setAppPaused(false);
      break;
    default:
      break;
  }
}

void Frontend::focusLost() {
  // The button that goes up in another window never reaches this one: let go of everything now.
  controls_.releaseAll(engine_);
  if (touch_.down()) touch_.release(ui_.pointer());
  fingers_.releaseAll(nodesForInput(), ui_, steering_);
  if (ui_.pointerHeld()) ui_.pointerUp(nodesForInput(), {-1, -1});  // off every button: no click
  if (!options_.pauseOnFocusLoss || Time::timeScale() == 0) return;
  if (Component* c = levelPauser(engine_)) {
    Log::debug("window lost focus: " + c->gameObject().path() + " " + c->type().name + ".Pause");
    c->type().op("Pause")->call(*c, Value());
  }
}

void Frontend::windowControl(const KeyBinding& b) {
  switch (b.kind) {
    case ControlKind::Help:
      help_ = !help_;
      break;
    case ControlKind::Inspector:
      inspector_.visible = !inspector_.visible;
      break;
    case ControlKind::Fullscreen:
      window_.toggleFullscreen();
      break;
    default:
      break;
  }
}

void Frontend::onKeyDown(const SDL_KeyboardEvent& e) {
  const SDL_Keycode key = e.keysym.sym;
  const uint16_t mod = e.keysym.mod;
  bool imguiTyping = imgui_ && ImGui::GetIO().WantCaptureKeyboard;
  const KeyBinding* b = bindingForKey(key, mod);
  if (options_.liveInput && ui_.typing()) {
    // Only the keys that type nothing keep their window meaning while the player types.
    if (b && !e.repeat && (b->kind == ControlKind::Inspector || b->kind == ControlKind::Fullscreen))
      windowControl(*b);
    if (key == SDLK_BACKSPACE) ui_.editKey(EditKey::Backspace);
    if (e.repeat) return;
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) ui_.editKey(EditKey::Enter);
    if (key == SDLK_ESCAPE) ui_.editKey(EditKey::Escape);
    return;
  }
  if (imguiTyping) return;
  if (b && isWindowControl(*b)) {
    if (!e.repeat) windowControl(*b);
    return;
  }
  if (key == SDLK_ESCAPE && help_) {
    if (!e.repeat) help_ = false;  // Esc closes the help before it pauses anything
    return;
  }
  if (!options_.liveInput) return;
  refreshOverlays();
  if (overlays_.modal()) {
    const bool moves = key == SDLK_TAB || key == SDLK_LEFT || key == SDLK_RIGHT || key == SDLK_UP ||
                       key == SDLK_DOWN;
    if (!e.repeat || moves) overlays_.key(key, mod);
    return;
  }
  if (navigateKey(key, mod, e.repeat) || e.repeat || !b) return;
  controls_.keyDown(engine_, key, mod);
}

bool Frontend::navigateKey(SDL_Keycode key, uint16_t mod, bool repeat) {
  const std::vector<UiNode>& nodes = nodesForInput();
  const FocusPanel panel = focusPanel(nodes);
  if (!panel.panel) return false;
  bool took = false;
  if (key == SDLK_TAB) {
    took = focus_.move(nodes, mod & KMOD_SHIFT ? FocusMove::Previous : FocusMove::Next);
  } else if (panel.driving) {
    // Driving keeps every key but Tab; Enter only means something once Tab showed the ring.
    if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && !repeat && focus_.shown()) {
      focus_.press(nodes);
      took = true;
    }
  } else {
    switch (key) {
      case SDLK_UP:
        took = focus_.move(nodes, FocusMove::Up);
        break;
      case SDLK_DOWN:
        took = focus_.move(nodes, FocusMove::Down);
        break;
      case SDLK_LEFT:
        took = focus_.move(nodes, FocusMove::Left);
        break;
      case SDLK_RIGHT:
        took = focus_.move(nodes, FocusMove::Right);
        break;
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
      case SDLK_SPACE:
        // The first press shows where the ring is rather than pressing a button unseen.
        if (repeat) break;
        if (focus_.shown()) {
          focus_.press(nodes);
          took = true;
        } else {
          took = focus_.move(nodes, FocusMove::Next);
        }
        break;
      case SDLK_BACKSPACE:
        if (!repeat) took = focus_.back(nodes);
        break;
      default:
        break;
    }
  }
  if (took) nodesFresh_ = false;  // a click's bindings may have changed the UI
  return took;
}

void Frontend::onFinger(const SDL_TouchFingerEvent& e) {
  // A mouse SDL reports as a finger too is already handled as the mouse.
  if (!options_.liveTouch || e.touchId == SDL_MOUSE_TOUCHID) return;
  const Vec2 size = window_.size();
  const Vec2 p{e.x * size.x, e.y * size.y};
  const int64_t id = e.fingerId;
  if (e.type == SDL_FINGERDOWN) {
    Input::setDevice(Input::Device::Touch);
    focus_.hide();
    if (!fingerSeen_) {
      fingerSeen_ = true;
      updateSteering();  // the steering appears before the finger is placed
    }
    refreshOverlays();
    if (overlays_.modal()) {
      if (!fingers_.any()) overlays_.click(p, size);
      return;
    }
    fingers_.down(id, p, nodesForInput(), ui_, steeringShown_ ? &steering_ : nullptr);
  } else if (e.type == SDL_FINGERMOTION) {
    fingers_.move(id, p, nodesForInput(), ui_, steering_);
  } else {
    fingers_.up(id, p, nodesForInput(), ui_, steering_);
  }
  nodesFresh_ = false;  // a press's bindings may have changed the UI
}

void Frontend::updateSteering() {
  // Nothing to lay out (or pay for) until a finger has been seen.
  if (!options_.liveTouch || !fingerSeen_) {
    steeringShown_ = false;
    return;
  }
  const std::vector<UiNode>& nodes = nodesForInput();
  steeringShown_ = !overlays_.modal() && focusPanel(nodes).driving;
  const int mode = std::clamp(MobileControls::mode(), 0, 2);
  steering_.layout(window_.size(), static_cast<SteerMode>(mode));
  if (!steeringShown_) steering_.releaseAll();
}

void Frontend::onMouse(const SDL_Event& e) {
  if (!options_.liveInput) return;
  // A finger SDL also reports as the mouse is handled as the finger it is.
  const Uint32 which = e.type == SDL_MOUSEMOTION ? e.motion.which : e.button.which;
  if (which == SDL_TOUCH_MOUSEID) return;
  bool imguiWants = imgui_ && ImGui::GetIO().WantCaptureMouse;
  if (e.type == SDL_MOUSEMOTION) {
    Vec2 p{static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
    if (steering_.holds(kMouseFinger)) steering_.drag(kMouseFinger, p);
    ui_.pointerMove(nodesForInput(), p);
    touch_.move(p);
    return;
  }
  if (e.button.button != SDL_BUTTON_LEFT) return;
  Vec2 p{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
  if (e.type == SDL_MOUSEBUTTONDOWN) {
    if (imguiWants) return;
    Input::setDevice(Input::Device::Touch);
    focus_.hide();  // the mouse is back: the ring would only be in the way
    refreshOverlays();
    if (overlays_.click(p, window_.size())) return;
    // The mouse turns the on-screen wheel where there is one, as a finger would.
    if (steeringShown_ && steering_.grab(kMouseFinger, p)) return;
    bool onUi = ui_.pointerDown(nodesForInput(), p);
    nodesFresh_ = false;  // a click's bindings may have changed the UI
    if (!onUi) touch_.press(p);
  } else {
    if (steering_.holds(kMouseFinger)) {
      steering_.release(kMouseFinger);
      return;
    }
    ui_.pointerUp(nodesForInput(), p);
    nodesFresh_ = false;
    touch_.release(p);
  }
}

void Frontend::onPad(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_IsGameController(e.cdevice.which)) {
        if (SDL_GameController* p = SDL_GameControllerOpen(e.cdevice.which)) {
          pads_.push_back(p);
          Log::debug(std::string("game controller: ") + SDL_GameControllerName(p));
        }
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (SDL_GameController* p = SDL_GameControllerFromInstanceID(e.cdevice.which)) {
        std::erase(pads_, p);
        SDL_GameControllerClose(p);
      }
      controls_.releaseAll(engine_);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      if (down) Input::setDevice(Input::Device::Pad);
      auto button = static_cast<SDL_GameControllerButton>(e.cbutton.button);
      for (const KeyBinding& b : kKeyMap)
        if (b.pad == button && isWindowControl(b)) {
          if (down) windowControl(b);
          return;
        }
      if (!options_.liveInput) break;
      // A release always reaches the controls, so nothing held before a menu or an ad stays held.
      if (down && navigatePad(button)) break;
      controls_.padButton(engine_, button, down);
      break;
    }
    case SDL_CONTROLLERAXISMOTION:
      if (options_.liveInput) {
        auto axis = static_cast<SDL_GameControllerAxis>(e.caxis.axis);
        float value = static_cast<float>(e.caxis.value) / 32767.0f;
        if (std::fabs(value) > 0.5f) Input::setDevice(Input::Device::Pad);
        navigateStick(axis, value);
        controls_.padAxis(axis, value);
      }
      break;
    default:
      break;
  }
}

bool Frontend::navigatePad(SDL_GameControllerButton button) {
  refreshOverlays();
  if (overlays_.modal()) return overlays_.pad(button);
  const std::vector<UiNode>& nodes = nodesForInput();
  const FocusPanel panel = focusPanel(nodes);
  if (!panel.panel || panel.driving) return false;
  bool took = true;
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      focus_.move(nodes, FocusMove::Up);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      focus_.move(nodes, FocusMove::Down);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      focus_.move(nodes, FocusMove::Left);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      focus_.move(nodes, FocusMove::Right);
      break;
    case SDL_CONTROLLER_BUTTON_A:
      if (focus_.shown())
        focus_.press(nodes);
      else
        focus_.move(nodes, FocusMove::Next);
      break;
    case SDL_CONTROLLER_BUTTON_B:
      focus_.back(nodes);
      break;
    default:
      took = false;  // Start still pauses, the shoulders still work the indicators
      break;
  }
  if (took) nodesFresh_ = false;
  return took;
}

void Frontend::navigateStick(SDL_GameControllerAxis axis, float value) {
  if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return;
  if (!std::isfinite(value)) return;
  constexpr float kPush = 0.6f, kRest = 0.3f;
  if (std::fabs(value) < kRest) {
    // Both axes report separately; the stick is back once the one that pushed it is.
    stickArmed_ = true;
    return;
  }
  if (!stickArmed_ || std::fabs(value) < kPush) return;
  const bool x = axis == SDL_CONTROLLER_AXIS_LEFTX;
  SDL_GameControllerButton as =
      x ? (value < 0 ? SDL_CONTROLLER_BUTTON_DPAD_LEFT : SDL_CONTROLLER_BUTTON_DPAD_RIGHT)
        : (value < 0 ? SDL_CONTROLLER_BUTTON_DPAD_UP : SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  if (navigatePad(as)) stickArmed_ = false;
}

void Frontend::refreshOverlays() {
  // The countdowns follow the network that shows the ads.
  ads::AdPresenter* ads = ads::AdPresenter::current();
  if (ads) overlays_.setTiming(ads->timing());
  overlays_.refresh(ads, consent::ConsentPresenter::current(), Time::realtime());
}

void Frontend::beforeFrame() {
  if (options_.liveInput) {
    // A form nobody can answer (a scenario plays) keeps answering itself.
    auto* service = consent::ConsentPresenter::current();
    if (service && service != answering_) service->setAnsweredByPlayer(true);
    answering_ = service;
  }
  refreshOverlays();
  const bool modal = overlays_.modal();
  if (modal && !wasModal_) {
    // The ad or the form takes over: the car must not keep the pedal the player was holding.
    controls_.releaseAll(engine_);
    fingers_.releaseAll(nodesForInput(), ui_, steering_);
    if (ui_.pointerHeld()) ui_.pointerUp(nodesForInput(), {-1, -1});
    if (touch_.down()) touch_.release(ui_.pointer());
  }
  wasModal_ = modal;
  if (options_.liveInput) {
    controls_.apply();
    // Fingers on the game speak for the touches while any are down; the mouse otherwise.
    if (!fingers_.apply(window_.size().y)) touch_.apply(window_.size().y);
    updateSteering();
#ifdef __EMSCRIPTEN__
    if (app_.tiltKnown()) steering_.setTilt(app_.steerDegrees());
#endif
    steering_.apply(Time::unscaledDeltaTime());  // the last frame's real time
  }
  inspector_.applyPending();
  ui_.forgetVanished();
  app_.reapChildren();
  if (Mixer* m = audio_.mixer()) m->update();
}

void Frontend::render() {
  using Clock = std::chrono::steady_clock;
  auto cpuNow = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  };
  const auto t0 = Clock::now();
  auto last = t0;
  double lastCpu = cpuNow();
  // The time since the previous lap; with stage timing, once OpenGL has caught up.
  auto lap = [&](bool sync, StageTime& into) {
    if (sync && stageTiming_) glFinish();
    const auto now = Clock::now();
    const double cpu = cpuNow();
    into = {std::chrono::duration<double, std::milli>(now - last).count(), cpu - lastCpu};
    last = now;
    lastCpu = cpu;
  };
  Vec2 size = window_.size();
  int pw = 0, ph = 0;
  window_.pixelSize(pw, ph);
  if (pw <= 0 || ph <= 0) return;
  // The quality level applies from the frame after it was chosen.
  const RenderQuality quality = RenderQuality::forLevel(app_.qualityLevel());
  renderer_->setQuality(quality);
  collector_.setDrawDistance(quality.drawDistance);
  // Sized as the 3D view is drawn, so that what is far away is as coarse as its pixels.
  int viewW = 0, viewH = 0;
  quality.viewSize(pw, ph, viewW, viewH);
  collector_.collect(engine_, App::get().sky(), viewW, viewH);
  renderer_->prepare(collector_, meshes_);
  lap(false, stats_.collect);
  // Only now the last frame goes onto the screen: its last passes were drawn by software OpenGL's
  // threads while this one was collected and sorted.
  presentPending();
  renderer_->render(collector_, pw, ph);
  lap(true, stats_.scene);

  buildUi(size);
  lap(false, stats_.uiBuild);
  const ImDrawData* uiData = ImGui::GetDrawData();
  const bool uiCached = uiRenderer_->cache(uiData, textures_->uploads());
  renderer_->finish();
  if (uiCached)
    uiRenderer_->drawCached();
  else
    uiRenderer_->render(uiData);
  lap(true, stats_.uiDraw);

  if (!shotPath_.empty()) writeScreenshot();
#ifndef __EMSCRIPTEN__
  if (!stageTiming_) {
    // Shown at the start of the next frame, or by draw() where that frame is not drawn.
    glFlush();
    swapPending_ = true;
  } else {
    window_.swap();
  }
#else
  window_.swap();
  // The page waits for this before it calls the game started.
  if (!readySignalled_)
    EM_ASM({
      if (typeof window != 'undefined') window.roadtestReady = true;
    });
  readySignalled_ = true;
#endif
  textures_->collect();
  lap(false, stats_.present);

  countDrawn();
  stats_.drawMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void Frontend::presentPending() {
  if (!swapPending_) return;
  swapPending_ = false;
  window_.swap();
}

// The game's UI, the focus, the ads and the form over it, the key list and the inspector, as
// Dear ImGui draw lists for the frame.
void Frontend::buildUi(Vec2 size) {
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  layoutUi(engine_, size, drawNodes_);
  ImDrawList* back = ImGui::GetBackgroundDrawList();
  painter_->paint(drawNodes_, ui_, back, Time::realtime());
  refreshOverlays();
  focus_.sync(drawNodes_);
  if (steeringShown_) steering_.paint(back);
  if (const UiNode* f = focus_.focused(drawNodes_); f && !overlays_.modal())
    painter_->paintFocus(back, *f, Time::realtime());
  overlays_.paintBanners(back, fonts_, size);
  overlays_.paintModal(back, fonts_, size, ui_.pointer());
  if (help_) painter_->paintHelp(back, size);
  inspector_.frameMs = static_cast<float>(stats_.drawMs);
  inspector_.draw();
  ImGui::Render();
}

// The frame just drawn, read back from the window into the screenshot asked for.
void Frontend::writeScreenshot() {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  std::string error;
  shotOk_ = window_.readPixels(rgba, w, h) && writePng(shotPath_, w, h, rgba, error);
  if (!shotOk_)
    Log::error("screenshot " + shotPath_.string() + ": " +
               (error.empty() ? "the window could not be read" : error));
  else
    Log::debug("screenshot " + shotPath_.string() + " (" + std::to_string(w) + " x " +
               std::to_string(h) + ")");
  shotPath_.clear();
}

void Frontend::countDrawn() {
  stats_.drawn = collector_.items().size();
  stats_.culled = collector_.culled();
  stats_.uiElements = drawNodes_.size();
  stats_.drawCalls = renderer_->drawCalls();
  stats_.triangles = renderer_->triangles();
}

void Frontend::draw() {
  if (closed_ || !window_.sdl()) return;
  if (options_.drawInterval <= 0) {
    render();
    return;
  }
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const double since = std::chrono::duration<double>(start - lastDrawn_).count();
  if (since < std::max(options_.drawInterval, 2 * lastDrawCost_)) {
    presentPending();
    return;
  }
  if (renderer_) renderer_->redrawShadows();
  render();
  lastDrawn_ = Clock::now();
  lastDrawCost_ = std::chrono::duration<double>(lastDrawn_ - start).count();
}

bool Frontend::captureNow(const std::filesystem::path& file) {
  if (!window_.sdl()) return false;
  shotPath_ = file.empty() ? std::filesystem::path("screenshot.png") : file;
  shotOk_ = false;
  if (renderer_) renderer_->redrawShadows();
  render();
  return shotOk_;
}

}  // namespace rt::desktop
