// A follow camera: keeps its object at a fixed offset from a target, after every other per-frame
// update has moved the target. It never turns; the designer aims it once in the scene.
#pragma once

#include "platform/core/engine.h"

class targetCamera : public rt::Component {
 public:
  rt::Handle<rt::GameObject> player;  // the followed object; empty leaves the camera where it is
  rt::Vec3 offset;                    // metres, world axes, added to the target's position

  void lateUpdate() override;
};
