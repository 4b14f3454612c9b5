// Lamps the driver works, and the HUD buttons that show what is switched on. On the car: the
// brake lights while it brakes, the reversing lights while it backs up, and the indicator lamps
// blinking while the level's gamePlayManager has that side on. On a HUD button (HudLamp): the
// button lit in its "on" colour while the seat belt, or that indicator, is on (steady: the
// lamps on the car blink).
#pragma once

#include <string>
#include <vector>

#include "platform/core/engine.h"

class CarLamps : public rt::Component {
 public:
  // A blink: lit for the first half of each period.
  static constexpr double kBlinkPeriod = 0.7;
  // Braking shows from this much pedal; reversing from this speed backwards (km/h) or from the
  // moment reverse is asked for.
  static constexpr float kBrakeShownFrom = 0.05f;
  static constexpr float kReverseShownBelowKmh = -0.5f;

  std::vector<rt::Handle<rt::GameObject>> brake;
  std::vector<rt::Handle<rt::GameObject>> reverse;
  std::vector<rt::Handle<rt::GameObject>> left;
  std::vector<rt::Handle<rt::GameObject>> right;

  // Whether a blinking lamp is lit at this game time.
  static bool blinkLit(double time);

  void update() override;
  void onDisable() override;
};

class HudLamp : public rt::Component {
 public:
  std::string shows = "belt";  // "belt", "left" or "right"
  rt::Color onColor{1.0f, 0.78f, 0.18f, 1};
  rt::Color offColor{0.2f, 0.24f, 0.3f, 0.7f};

  void update() override;
};

// The HUD's speed dial: its FillImage goes round with the player's car speed, full at
// kFullKmh.
class SpeedDial : public rt::Component {
 public:
  static constexpr float kFullKmh = 160;
  void update() override;
};
