// On one lamp of a junction's signal, which the traffic cycler switches on while the lamp is lit:
// it tells the check plane its colour, tints the plane, and keeps the on-screen light in step
// while the car is on the plane.
#pragma once

#include <string>

#include "platform/core/engine.h"

class checkTrafficLight;

class trafficLightAlert : public rt::Component {
 public:
  std::string trafficMode;           // this lamp's colour: "Red", "Yellow" or "Green"
  rt::Handle<rt::GameObject> plane;  // the check plane: a checkTrafficLight and a renderer
  rt::Color _color;                  // the plane's colour while this lamp is lit

  void start() override;
  void onEnable() override;
  void update() override;

 private:
  checkTrafficLight* check() const;
  void mirrorToScreen() const;
};
