// Makes the level buttons (the children of its object) pop in one after another when the panel
// starts: all shrink to nothing, then each grows to kPoppedScale, `delay` seconds apart.
#pragma once

#include "platform/core/engine.h"

class LevelSelectionAnimation : public rt::Component {
 public:
  static constexpr float kPoppedScale = 0.8f;

  float delay = 0.5f;              // seconds before the first button grows, and between buttons
  float animationDuration = 0.5f;  // seconds each button takes to grow

  void start() override;
  // Starts every button's tween; scheduled `delay` seconds after the start step.
  void popIn();
};
