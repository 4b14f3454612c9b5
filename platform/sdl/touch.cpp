#include "platform/sdl/touch.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/sdl/ui_input.h"
#include "platform/ui/ui.h"

namespace rt::desktop {

namespace {
// The layout's reference window, as the scenes' canvases are drawn for.
constexpr Vec2 kSteerReference{1280, 720};

float wrapTurn(float d) {
  while (d > 180) d -= 360;
  while (d < -180) d += 360;
  return d;
}
}  // namespace

float TouchSteering::angleAt(Vec2 c, Vec2 p) {
  // Clockwise on screen is a turn to the right: y grows downwards.
  return std::atan2(p.y - c.y, p.x - c.x) * 180 / kPi;
}

void TouchSteering::layout(Vec2 size, SteerMode mode) {
  if (mode != mode_) releaseAll();
  mode_ = mode;
  const float k = canvasScale(kSteerReference, size);
  // Bottom left, clear of the view button in the corner and of the speed dial in the middle.
  centre_ = {260 * k, size.y - 150 * k};
  left_ = {150 * k, size.y - 180 * k, 120 * k, 130 * k};
  right_ = {290 * k, size.y - 180 * k, 120 * k, 130 * k};
}

bool TouchSteering::grab(int64_t finger, Vec2 p) {
  if (mode_ == SteerMode::Wheel) {
    if (wheelFinger_ >= 0) return false;  // one hand on the wheel
    const float k = (left_.w > 0 ? left_.w / 120 : 1);
    const float dx = p.x - centre_.x, dy = p.y - centre_.y;
    if (dx * dx + dy * dy > kWheelRadius * k * kWheelRadius * k) return false;
    wheelFinger_ = finger;
    grabAngle_ = angleAt(centre_, p);
    grabTurn_ = wheel_;
    return true;
  }
  if (mode_ == SteerMode::TouchButtons) {
    if (left_.contains(p))
      arrows_[finger] = -1;
    else if (right_.contains(p))
      arrows_[finger] = 1;
    else
      return false;
    return true;
  }
  return false;
}

void TouchSteering::drag(int64_t finger, Vec2 p) {
  if (finger != wheelFinger_) return;
  // Near the hub the angle means nothing: hold the wheel where it is.
  const float dx = p.x - centre_.x, dy = p.y - centre_.y;
  if (dx * dx + dy * dy < 100) return;
  const float now = angleAt(centre_, p);
  // Turned through the change since the last move, so a drag round past the back keeps going.
  wheel_ = std::clamp(grabTurn_ + wrapTurn(now - grabAngle_), -kWheelTurn, kWheelTurn);
  grabTurn_ = wheel_;
  grabAngle_ = now;
}

void TouchSteering::release(int64_t finger) {
  if (finger == wheelFinger_) wheelFinger_ = -1;
  arrows_.erase(finger);
}

void TouchSteering::releaseAll() {
  wheelFinger_ = -1;
  arrows_.clear();
}

bool TouchSteering::holds(int64_t finger) const {
  return finger == wheelFinger_ || arrows_.count(finger) > 0;
}

void TouchSteering::setTilt(float degrees) {
  if (!std::isfinite(degrees)) return;
  tilt_ = degrees;
  tiltKnown_ = true;
}

float TouchSteering::buttonsAxis() const {
  bool l = false, r = false;
  for (auto& [finger, side] : arrows_) (side < 0 ? l : r) = true;
  return (r ? 1.0f : 0.0f) - (l ? 1.0f : 0.0f);
}

void TouchSteering::apply(float dt) {
  if (wheelFinger_ < 0 && wheel_ != 0) {
    wheel_ *= std::pow(kSpringPerSecond, std::clamp(dt, 0.0f, 0.25f));
    if (std::fabs(wheel_) < 0.5f) wheel_ = 0;
  }
  Input::setAxis("wheel", std::clamp(wheel_ / kWheelTurn, -1.0f, 1.0f));
  Input::setAxis("touchSteer", buttonsAxis());
  Input::setAxis("tilt", tiltKnown_ ? std::clamp(tilt_ / kTiltFullLock, -1.0f, 1.0f) : 0.0f);
}

void TouchSteering::paint(ImDrawList* dl) const {
  const ImU32 face = IM_COL32(16, 24, 38, 150), rim = IM_COL32(255, 255, 255, 210);
  const ImU32 held = IM_COL32(255, 224, 130, 235);
  const float k = left_.w > 0 ? left_.w / 120 : 1;
  if (mode_ == SteerMode::Wheel) {
    const ImVec2 c{centre_.x, centre_.y};
    const float r = kWheelRadius * k;
    dl->AddCircleFilled(c, r, face, 48);
    dl->AddCircle(c, r - 6 * k, wheelFinger_ >= 0 ? held : rim, 48, 10 * k);
    // Three spokes and a mark at the top, turned with the wheel.
    const float turn = wheel_ * kPi / 180;
    for (float a : {-90.0f, 30.0f, 150.0f}) {
      const float t = a * kPi / 180 + turn;
      dl->AddLine(c, {c.x + std::cos(t) * (r - 8 * k), c.y + std::sin(t) * (r - 8 * k)}, rim,
                  7 * k);
    }
    const float top = -kPi / 2 + turn;
    dl->AddCircleFilled({c.x + std::cos(top) * (r - 6 * k), c.y + std::sin(top) * (r - 6 * k)},
                        9 * k, held, 16);
    dl->AddCircleFilled(c, 18 * k, rim, 24);
  } else if (mode_ == SteerMode::TouchButtons) {
    bool l = false, r = false;
    for (auto& [finger, side] : arrows_) (side < 0 ? l : r) = true;
    for (int side : {-1, 1}) {
      const ScreenRect& b = side < 0 ? left_ : right_;
      const bool on = side < 0 ? l : r;
      dl->AddRectFilled({b.x, b.y}, {b.x + b.w, b.y + b.h}, on ? IM_COL32(60, 70, 90, 200) : face,
                        14 * k);
      const float cx = b.x + b.w / 2, cy = b.y + b.h / 2, s = 30 * k * static_cast<float>(side);
      dl->AddTriangleFilled({cx + s, cy}, {cx - s * 0.7f, cy - 34 * k},
                            {cx - s * 0.7f, cy + 34 * k}, on ? held : rim);
    }
  } else {
    // Tilt: a level line that leans as the device does.
    const ImVec2 c{centre_.x, centre_.y + 40 * k};
    const float t = std::clamp(tilt_, -60.0f, 60.0f) * kPi / 180;
    const float half = 80 * k;
    dl->AddLine({c.x - std::cos(t) * half, c.y - std::sin(t) * half},
                {c.x + std::cos(t) * half, c.y + std::sin(t) * half}, tiltKnown_ ? rim : face,
                8 * k);
    dl->AddCircleFilled(c, 10 * k, tiltKnown_ ? held : face, 16);
  }
}

Fingers::Owns Fingers::owns(int64_t finger) const {
  auto it = fingers_.find(finger);
  return it == fingers_.end() ? Owns::Nothing : it->second.owns;
}

Fingers::Owns Fingers::down(int64_t finger, Vec2 p, const std::vector<UiNode>& nodes, UiInput& ui,
                            TouchSteering* steering) {
  if (fingers_.count(finger)) return fingers_[finger].owns;  // a second down without an up
  Finger f;
  f.pos = f.reported = p;
  if (steering && steering->grab(finger, p)) {
    f.owns = Owns::Steering;
  } else if (const UiNode* at = UiInput::handlerAt(nodes, p); at && at->press) {
    // A press-and-hold area is held by the finger on it, however many others are down.
    at->press->press();
    f.press = at->press;
    f.owns = Owns::Press;
  } else if (!ui.pointerHeld()) {
    // Buttons, sliders and text go through the one UI pointer, taken by the first finger.
    f.owns = ui.pointerDown(nodes, p) ? Owns::Ui : Owns::Game;
  } else {
    f.owns = UiInput::hit(nodes, p) ? Owns::Nothing : Owns::Game;
  }
  if (f.owns == Owns::Game) {
    f.touchId = nextTouchId_++;
    f.began = true;
  }
  fingers_[finger] = f;
  return f.owns;
}

void Fingers::move(int64_t finger, Vec2 p, const std::vector<UiNode>& nodes, UiInput& ui,
                   TouchSteering& steering) {
  auto it = fingers_.find(finger);
  if (it == fingers_.end()) return;
  Finger& f = it->second;
  switch (f.owns) {
    case Owns::Ui:
      ui.pointerMove(nodes, p);
      break;
    case Owns::Steering:
      steering.drag(finger, p);
      break;
    case Owns::Game:
      if (!f.ended) f.pos = p;
      break;
    default:
      break;  // a held area stays held wherever the finger goes
  }
}

void Fingers::up(int64_t finger, Vec2 p, const std::vector<UiNode>& nodes, UiInput& ui,
                 TouchSteering& steering) {
  auto it = fingers_.find(finger);
  if (it == fingers_.end()) return;
  Finger& f = it->second;
  switch (f.owns) {
    case Owns::Ui:
      ui.pointerUp(nodes, p);
      break;
    case Owns::Steering:
      steering.release(finger);
      break;
    case Owns::Press:
      if (PressArea* a = f.press.get()) a->releasePress();
      break;
    case Owns::Game:
      f.pos = p;
      f.ended = true;  // reported as ended at the next apply, then forgotten
      return;
    default:
      break;
  }
  fingers_.erase(it);
}

void Fingers::releaseAll(const std::vector<UiNode>& nodes, UiInput& ui, TouchSteering& steering) {
  for (auto it = fingers_.begin(); it != fingers_.end();) {
    Finger& f = it->second;
    if (f.owns == Owns::Ui && ui.pointerHeld()) ui.pointerUp(nodes, {-1, -1});  // no click
    if (f.owns == Owns::Press)
      if (PressArea* a = f.press.get()) a->releasePress();
    if (f.owns == Owns::Game) {
      f.ended = true;
      ++it;
      continue;
    }
    it = fingers_.erase(it);
  }
  steering.releaseAll();
}

bool Fingers::apply(float height) {
  std::vector<Touch> touches;
  for (auto it = fingers_.begin(); it != fingers_.end();) {
    Finger& f = it->second;
    if (f.owns != Owns::Game) {
      ++it;
      continue;
    }
    Touch t;
    t.id = f.touchId;
    t.position = {f.pos.x, height - f.pos.y};
    t.delta = {f.pos.x - f.reported.x, f.reported.y - f.pos.y};
    if (f.began) {
      t.phase = Touch::Phase::Began;
      f.began = false;  // a tap within one frame still ends on the next
    } else if (f.ended) {
      t.phase = Touch::Phase::Ended;
    } else {
      t.phase = (t.delta.x != 0 || t.delta.y != 0) ? Touch::Phase::Moved : Touch::Phase::Stationary;
    }
    f.reported = f.pos;
    touches.push_back(t);
    if (t.phase == Touch::Phase::Ended)
      it = fingers_.erase(it);
    else
      ++it;
  }
  if (touches.empty() && !reporting_) return false;
  reporting_ = !touches.empty();
  Input::setTouches(std::move(touches));
  return true;
}

}  // namespace rt::desktop
