// The HUD's speedometer: the player's car speed in whole km/h, written into a label every frame.
// With no car in the scene (between a crash and a revive, say) it reads 0.
#pragma once

#include <string>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

class SpeedReadout : public rt::Component {
 public:
  rt::Handle<rt::Label> label;  // empty: the label on this object
  std::string unit = " km/h";

  void start() override;
  void update() override;

 private:
  rt::Label* target() const;
};
