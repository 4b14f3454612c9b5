// A decorative loader: its slider creeps up and its two spinning wheels stop after a while. It
// changes no scene.
#pragma once

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

class loadingScreen : public rt::Component {
 public:
  static constexpr float kSliderRate = 0.3f;  // slider units per second of game time

  rt::Handle<rt::Slider> loadingSlider;
  rt::Handle<rt::GameObject> wheel1, wheel2;

  void onEnable() override;
  void update() override;

  rt::Routine hideWheels();
};
