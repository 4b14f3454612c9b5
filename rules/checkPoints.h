// A plain element of a level's route chain: when the player's car drives in, it switches itself
// off and the next element on, and can swap one set of guidance arrows for the next.
#pragma once

#include <vector>

#include "platform/core/engine.h"

class checkPoints : public rt::Component {
 public:
  rt::Handle<rt::GameObject> thisObject;   // switched off when passed
  rt::Handle<rt::GameObject> otherObject;  // the next element, switched on when passed
  bool completed = false;                  // a designer's switch: the checkpoint ignores the car
  bool runTimeArrowShow = false;
  // Hidden first, then shown, so an arrow listed in both ends up shown.
  std::vector<rt::Handle<rt::GameObject>> oldArrows;
  std::vector<rt::Handle<rt::GameObject>> newArrows;

  void start() override;
  void onTriggerEnter(rt::Collider& other) override;
};
