// The on-screen traffic light: three lamps that copy the junction's signal while the car is in a
// light's check volume. It publishes itself when its object is first shown, which is the first
// time the car enters a check volume.
#pragma once

#include "platform/core/engine.h"

class trafficLightUIManager : public rt::Component {
 public:
  static inline rt::Handle<trafficLightUIManager> instance;

  rt::Handle<rt::GameObject> redLight;
  rt::Handle<rt::GameObject> yellowLight;
  rt::Handle<rt::GameObject> greenLight;

  void onEnable() override;
  void start() override;
};
