// The approach to a signalled junction: an element of the route chain and nothing more.
#pragma once

#include "platform/core/engine.h"

class trafficLightHandling : public rt::Component {
 public:
  rt::Handle<rt::GameObject> thisObject;
  rt::Handle<rt::GameObject> nextObject;
  bool completed = false;  // a designer's switch: the volume ignores the car

  void start() override;
  void onTriggerEnter(rt::Collider& other) override;
};
