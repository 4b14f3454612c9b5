// Fingers on the screen, taken as a phone game takes them: each finger owns what it went down on
// until it lifts. One finger can hold the gas pedal while another steers, brakes or boosts; a
// finger that slides off a pedal keeps it held; a button clicks when its finger lifts over it.
//
// Beside the scene's own controls the front end puts the steering of the chosen steering mode on
// the driving screen, bottom left: the on-screen wheel (drag it round; it springs back when let
// go), a left and a right arrow (touch screen), or nothing but a line (tilt: the device's
// orientation steers). They write the axes the car reads: "wheel", "touchSteer" and "tilt".
#pragma once

#include <SDL_touch.h>

#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/sdl/ui_layout.h"

struct ImDrawList;

namespace rt {
class PressArea;
}

namespace rt::desktop {

class UiInput;

// The steering modes of the car's mobile controls.
enum class SteerMode { TouchButtons = 0, Tilt = 1, Wheel = 2 };

// The on-screen steering: where it is, what a finger on it does, how it looks.
class TouchSteering {
 public:
  static constexpr float kWheelRadius = 95;  // points
  static constexpr float kWheelTurn = 150;   // degrees of wheel for full lock either way
  // Springing back: the share of the turn left after one second without a finger.
  static constexpr float kSpringPerSecond = 0.0005f;
  static constexpr float kTiltFullLock = 30;  // degrees of tilt for full lock

  // Lays the controls out for a window of `size` points in `mode`.
  void layout(Vec2 size, SteerMode mode);
  SteerMode mode() const { return mode_; }

  // A finger went down at `p`: true when it took the steering.
  bool grab(int64_t finger, Vec2 p);
  void drag(int64_t finger, Vec2 p);
  void release(int64_t finger);
  void releaseAll();
  bool holds(int64_t finger) const;

  // The device's tilt, degrees to the right (rolled as a steering wheel would turn).
  void setTilt(float degrees);

  // Advances the spring by `dt` seconds and writes the axes into rt::Input.
  void apply(float dt);
  float wheelDegrees() const { return wheel_; }
  float buttonsAxis() const;

  void paint(ImDrawList* dl) const;

  // Where the controls are, in window points (for the tests and the painter).
  Vec2 wheelCentre() const { return centre_; }
  ScreenRect leftArrow() const { return left_; }
  ScreenRect rightArrow() const { return right_; }

 private:
  SteerMode mode_ = SteerMode::Wheel;
  Vec2 centre_;
  ScreenRect left_, right_;
  // The wheel: the finger on it, the angle it grabbed at, the turn at the grab.
  int64_t wheelFinger_ = -1;
  float grabAngle_ = 0, grabTurn_ = 0, wheel_ = 0;
  std::map<int64_t, int> arrows_;  // finger -> -1 left, +1 right
  float tilt_ = 0;
  bool tiltKnown_ = false;

  static float angleAt(Vec2 centre, Vec2 p);
};

// Fingers as SDL reports them, each owning one thing until it lifts.
class Fingers {
 public:
  enum class Owns { Nothing, Ui, Press, Steering, Game };

  // `nodes` is this moment's UI, `steering` what the driving screen shows (null: none).
  Owns down(int64_t finger, Vec2 p, const std::vector<UiNode>& nodes, UiInput& ui,
            TouchSteering* steering);
  void move(int64_t finger, Vec2 p, const std::vector<UiNode>& nodes, UiInput& ui,
            TouchSteering& steering);
  void up(int64_t finger, Vec2 p, const std::vector<UiNode>& nodes, UiInput& ui,
          TouchSteering& steering);
  // Lets go of everything without clicking (focus lost, an ad took over).
  void releaseAll(const std::vector<UiNode>& nodes, UiInput& ui, TouchSteering& steering);
  bool any() const { return !fingers_.empty(); }
  Owns owns(int64_t finger) const;

  // The fingers on the game (not on the UI), for rt::Input, from the bottom-left; true when it
  // wrote rt::Input's touches (with none down it writes them once, empty).
  bool apply(float height);

 private:
  struct Finger {
    Owns owns = Owns::Nothing;
    Handle<PressArea> press;
    int touchId = 0;
    Vec2 pos, reported;
    bool began = false, ended = false;
  };
  std::map<int64_t, Finger> fingers_;
  int nextTouchId_ = 1;  // 0 is the mouse's
  bool reporting_ = false;
};

}  // namespace rt::desktop
