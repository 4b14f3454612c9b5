// A fall-off zone: when the player's car drops into it, the chase camera lets the car go. The
// outcome itself is left to the level's other checks.
#pragma once

#include "platform/core/engine.h"

class levelFailed : public rt::Component {
 public:
  void onTriggerEnter(rt::Collider& other) override;
};
