// The engine on/off pair and the gear box of a level's driving controls.
#pragma once

#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/vehicle.h"

class GearController : public rt::Component {
 public:
  static constexpr float kNeutral = 0.5f;  // the gear slider's middle

  rt::Handle<rt::GameObject> gearBox;
  rt::Handle<rt::ScrollBar> gearSlider;
  // The car the pair acts on. A level's car is created at run time, so a scene cannot name it:
  // left empty, the buttons act on the scene's first car at the moment they are pressed.
  rt::Handle<rt::CarController> player;

  void start() override;

  void engineOff();
  void engineStart();

 private:
  rt::CarController* car() const;
  void toNeutral();
};
