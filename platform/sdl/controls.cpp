/*
 * Turns key, pad and mouse events into state that is handed to `Input` once a frame. `Controls`
 * keeps a key flag and a pad flag for each row of `kKeyMap`, and a row counts as held while either
 * is set. On-screen controls are worked at once, when a row goes from not held to held or back,
 * while `apply()` only publishes the current buttons and axes. `MouseTouch` works the same way:
 * events record the position and pending phase, and its `apply()` reports at most one phase per
 * call.
 */
#include "platform/sdl/controls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/ui/ui.h"

namespace rt::desktop {

namespace {
constexpr SDL_GameControllerButton kNoPad = SDL_CONTROLLER_BUTTON_INVALID;
using K = ControlKind;
}  // namespace

// clang-format off
const std::array<KeyBinding, kKeyBindings> kKeyMap = {{
  {"Up / W",     SDLK_UP,     SDLK_w,      false, SDL_CONTROLLER_BUTTON_DPAD_UP,       "D-pad up",    K::Held,       "throttle",       nullptr,                "accelerate"},
  {"Down / S",   SDLK_DOWN,   SDLK_s,      false, SDL_CONTROLLER_BUTTON_DPAD_DOWN,     "D-pad down",  K::Held,       "brake",          nullptr,                "brake, then reverse"},
  {"Left / A",   SDLK_LEFT,   SDLK_a,      false, SDL_CONTROLLER_BUTTON_DPAD_LEFT,     "D-pad left",  K::SteerLeft,  nullptr,          nullptr,                "steer left"},
  {"Right / D",  SDLK_RIGHT,  SDLK_d,      false, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,    "D-pad right", K::SteerRight, nullptr,          nullptr,                "steer right"},
  {"Space",      SDLK_SPACE,  SDLK_UNKNOWN, false, SDL_CONTROLLER_BUTTON_A,            "A",           K::Held,       "handbrake",      "pointerDown",          "hold to brake"},
  {"B",          SDLK_b,      SDLK_UNKNOWN, false, SDL_CONTROLLER_BUTTON_X,            "X",           K::Tap,        "seatbelt",       "seatBeltDone",         "fasten the seat belt"},
  {"Q",          SDLK_q,      SDLK_UNKNOWN, false, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "LB",          K::Tap,        "indicatorLeft",  "leftIndicatorActive",  "left indicator"},
  {"E",          SDLK_e,      SDLK_UNKNOWN, false, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,"RB",          K::Tap,        "indicatorRight", "rightIndicatorActive", "right indicator"},
  {"N",          SDLK_n,      SDLK_UNKNOWN, false, SDL_CONTROLLER_BUTTON_B,            "B",           K::Held,       "boost",          "mouseDown",            "hold to boost"},
  {"C",          SDLK_c,      SDLK_UNKNOWN, false, SDL_CONTROLLER_BUTTON_Y,            "Y",           K::Tap,        "view",           "onButtonClick",        "View button: inside the car and out"},
  {"V",          SDLK_v,      SDLK_UNKNOWN, false, SDL_CONTROLLER_BUTTON_RIGHTSTICK,   "R3",          K::Tap,        "cameraView",     nullptr,                "camera: chase, close, hood, high"},
  {"Esc",        SDLK_ESCAPE, SDLK_UNKNOWN, false, SDL_CONTROLLER_BUTTON_START,        "Start",       K::Tap,        "pause",          "Pause",                "pause"},
  {"H",          SDLK_h,      SDLK_UNKNOWN, false, SDL_CONTROLLER_BUTTON_BACK,         "Back",        K::Help,       nullptr,          nullptr,                "show or hide this help"},
  {"F1",         SDLK_F1,     SDLK_UNKNOWN, false, kNoPad,                             "",            K::Inspector,  nullptr,          nullptr,                "debug inspector"},
  {"F11 / Alt+Enter", SDLK_F11, SDLK_RETURN, true, kNoPad,                             "",            K::Fullscreen, nullptr,          nullptr,                "full screen"},
}};
// clang-format on

namespace {

// An action without a target does not count, even when its operation name matches.
bool callsOp(const ActionList& list, const char* op) {
  return std::any_of(list.begin(), list.end(),
                     [&](const Action& a) { return a.target && a.opName == op; });
}

// Searches in the engine's object order, then component order, so with several matches the
// earliest wins. Null when nothing matches.
template <class T, class Pred>
T* firstLive(const Engine& engine, Pred pred) {
  for (auto& o : engine.objects()) {
    if (!o->live()) continue;
    for (auto& c : o->components())
      if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled() && pred(*t)) return t;
  }
  return nullptr;
}

}  // namespace

// `interactable` is part of the search, so a greyed-out button is passed over and a later one
// bound to the same operation can still be found.
Button* buttonBoundTo(const Engine& engine, const char* op) {
  return firstLive<Button>(
      engine, [&](const Button& b) { return b.interactable && callsOp(b.onClick, op); });
}

PressArea* pressAreaBoundTo(const Engine& engine, const char* op) {
  return firstLive<PressArea>(engine, [&](const PressArea& p) { return callsOp(p.onPress, op); });
}

// `b` must be an element of `kKeyMap` itself, not a copy: its index comes from its address.
bool Controls::held(const KeyBinding& b) const {
  auto i = static_cast<size_t>(&b - kKeyMap.data());
  return keyHeld_[i] || padHeld_[i];
}

// Called only when a row becomes held. A Tap is finished with the click, while a Held row
// remembers its area until `release()`.
void Controls::press(Engine& engine, int i) {
  const KeyBinding& b = kKeyMap[i];
  if (!b.op) return;
  if (b.kind == K::Tap) {
    if (Button* button = buttonBoundTo(engine, b.op)) button->click();
  } else if (b.kind == K::Held) {
    if (PressArea* area = pressAreaBoundTo(engine, b.op)) {
      area->press();
      // Remembering the area means the release goes to the one that was pressed, even if a new
      // search would now find another.
      pressed_[i] = area;
    }
  }
}

void Controls::release(int i) {
  if (PressArea* area = pressed_[i].get()) area->releasePress();
  pressed_[i].reset();
}

const KeyBinding* bindingForKey(SDL_Keycode key, uint16_t mod) {
  for (const KeyBinding& b : kKeyMap) {
    // Without the `SDLK_UNKNOWN` check, an unrecognised key would match the Space row, the first
    // with no second key. Return gives the full-screen row with Alt down and no binding without
    // it.
    bool second = b.key2 != SDLK_UNKNOWN && key == b.key2 && (!b.key2WithAlt || (mod & KMOD_ALT));
    if (key == b.key || second) return &b;
  }
  return nullptr;
}

bool isWindowControl(const KeyBinding& b) {
  return b.kind == K::Help || b.kind == K::Inspector || b.kind == K::Fullscreen;
}

const KeyBinding* Controls::keyDown(Engine& engine, SDL_Keycode key, uint16_t mod) {
  const KeyBinding* b = bindingForKey(key, mod);
  if (!b) return nullptr;
  auto i = static_cast<size_t>(b - kKeyMap.data());
  // Read before the flag is set: if the pad already holds this row, the key joins in without a
  // second click or press.
  bool wasHeld = held(*b);
  keyHeld_[i] = true;
  if (!wasHeld) press(engine, static_cast<int>(i));
  return b;
}

// Takes no modifiers, so letting go of Alt before Return still finds the row.
void Controls::keyUp(Engine&, SDL_Keycode key) {
  for (int i = 0; i < kKeyBindings; ++i) {
    const KeyBinding& b = kKeyMap[i];
    if (key != b.key && key != b.key2) continue;
    if (!keyHeld_[i]) continue;
    keyHeld_[i] = false;
    // The pad button may still hold the row; the on-screen area is let go only when both are up.
    if (!held(b)) release(i);
  }
}

const KeyBinding* Controls::padButton(Engine& engine, SDL_GameControllerButton button, bool down) {
  for (int i = 0; i < kKeyBindings; ++i) {
    const KeyBinding& b = kKeyMap[i];
    // Rows without a pad button store `kNoPad`, so that value must not be allowed to match them.
    if (b.pad != button || button == kNoPad) continue;
    bool wasHeld = held(b);
    padHeld_[i] = down;
    if (down && !wasHeld) press(engine, i);
    if (!down && wasHeld && !held(b)) release(i);
    return down ? &b : nullptr;
  }
  return nullptr;
}

void Controls::padAxis(SDL_GameControllerAxis axis, float v) {
  if (!std::isfinite(v)) v = 0;
  // Inside the dead zone the stick reads 0; beyond it the value is passed on unscaled, so 0.10
  // gives 0 and 0.20 gives 0.20.
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) stickX_ = std::fabs(v) < kStickDeadZone ? 0 : v;
  if (axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) throttle_ = clamp01(v);
  if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) brake_ = clamp01(v);
}

// Clears the flags as well as the pressed areas, so a key-up that arrives later finds its row not
// held and does nothing.
void Controls::releaseAll(Engine&) {
  for (int i = 0; i < kKeyBindings; ++i) {
    keyHeld_[i] = padHeld_[i] = false;
    release(i);
  }
  stickX_ = throttle_ = brake_ = 0;
}

void Controls::apply() const {
  float steer = 0;
  bool steering = false;  // a steering key is down: the keys decide, even if they cancel out
  for (int i = 0; i < kKeyBindings; ++i) {
    const KeyBinding& b = kKeyMap[i];
    bool on = held(b);
    if (b.kind == K::SteerLeft && on) steer -= 1;
    if (b.kind == K::SteerRight && on) steer += 1;
    steering = steering || ((b.kind == K::SteerLeft || b.kind == K::SteerRight) && on);
    if (!b.input) continue;
    std::string_view name = b.input;
    // The pedals also follow the triggers, with their travel on the axes of the same name.
    float analogue = name == "throttle" ? throttle_ : name == "brake" ? brake_ : -1.0f;
    // Pedal values are clamped to 0..1, so -1 marks a row that is no pedal. A trigger at 0.20 sets
    // the axis to 0.20 without holding the button, 0.30 does both, and a held key or D-pad button
    // gives the full 1.
    if (analogue >= 0) {
      Input::setAxis(name, on ? 1.0f : analogue);
      on = on || analogue >= kTriggerHeld;
    }
    Input::setHeld(name, on);
  }
  Input::setAxis("steer", steering ? steer : stickX_);
}

void MouseTouch::press(Vec2 p) {
  pos_ = reported_ = p;
  down_ = began_ = true;
  ended_ = false;
}

void MouseTouch::move(Vec2 p) {
  if (down_) pos_ = p;
}

// Only marks the end; `down_` stays set until `apply()` has reported Ended.
void MouseTouch::release(Vec2 p) {
  if (!down_) return;
  pos_ = p;
  ended_ = true;
}

void MouseTouch::apply(float height) {
  if (!down_) {
    // The call after Ended clears the touch list once; later idle calls leave `Input` alone.
    if (reporting_) Input::setTouches({});
    reporting_ = false;
    return;
  }
  Touch t;
  t.id = 0;
  t.position = {pos_.x, height - pos_.y};
  // The y difference is reversed to match the flipped origin: with a height of 600, a move from y
  // 100 to 90 is reported at 510 with a delta of +10.
  t.delta = {pos_.x - reported_.x, reported_.y - pos_.y};
  if (began_) {
    t.phase = Touch::Phase::Began;
    began_ = false;  // a press and release in one frame still ends on the next
  } else if (ended_) {
    t.phase = Touch::Phase::Ended;
    ended_ = down_ = false;
  } else {
    t.phase = (t.delta.x != 0 || t.delta.y != 0) ? Touch::Phase::Moved : Touch::Phase::Stationary;
  }
  // The next delta starts from here, so several moves between two calls add up to one.
  reported_ = pos_;
  Input::setTouches({t});
  reporting_ = true;
}

}  // namespace rt::desktop
