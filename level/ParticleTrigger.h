// A pass-through effect: each time the player's car drives through, child 0 of this object
// shows and child 2 hides (child 1 is left alone).
#pragma once

#include "platform/core/engine.h"

class ParticleTrigger : public rt::Component {
 public:
  void onTriggerEnter(rt::Collider& other) override;
};
