// A burst of sparks: each time its object is shown, its children fly out from its centre, up
// and round in an even spread, fall, shrink and vanish after `lifetime` seconds of game time.
// The object itself stays shown; showing it again replays the burst.
#pragma once

#include "platform/core/engine.h"

class sparkBurst : public rt::Component {
 public:
  float speed = 6;        // m/s, at launch
  float gravity = 9.8f;   // m/s²
  float lifetime = 1.2f;  // seconds of game time
  float spread = 0.8f;    // 0: straight up, 1: out to the horizon

  void onEnable() override;
  void update() override;

  float age() const { return age_; }
  // Where spark `index` of `count` heads at launch: a unit vector, evenly spread round the
  // vertical by the golden angle.
  rt::Vec3 direction(size_t index, size_t count) const;

 private:
  float age_ = 0;
  void place();
};
