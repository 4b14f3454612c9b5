// Spins a display object about the vertical axis at a constant rate of game time; the other two
// angles stay as the designer set them.
#pragma once

#include "platform/core/engine.h"

class Rotate : public rt::Component {
 public:
  static constexpr float kDegreesPerSecond = 100;

  void start() override;
  void update() override;

 private:
  rt::Vec3 angle;  // Euler degrees
};
