// The approach to a stop sign, an element of the route chain: it puts the stop-sign icon on
// screen and records in the conduct holder whether a stop sign follows.
#pragma once

#include "platform/core/engine.h"

class stopSignHandler : public rt::Component {
 public:
  rt::Handle<rt::GameObject> thisObject;
  rt::Handle<rt::GameObject> nextObject;
  bool stopSign = false;
  rt::Handle<rt::GameObject> stopSignIcon;
  bool completed = false;  // a designer's switch: the volume ignores the car

  void start() override;
  void onTriggerEnter(rt::Collider& other) override;
};
