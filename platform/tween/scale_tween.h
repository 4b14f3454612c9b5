// A tween that scales its object to a target over a duration of game time, after a delay. The
// scale it starts from is the one the object has when the delay ends. Eased out (cubic): fast at
// first, settling gently, never past the target. It removes itself once the target is reached;
// like every per-frame script it stands still at time scale 0 and while its object is hidden.
#pragma once

#include "platform/core/engine.h"

namespace rt {

class ScaleTween : public Component {
 public:
  Vec3 to{1, 1, 1};
  float duration = 0.5f;  // seconds of game time; 0 or less jumps to the target
  float delay = 0;        // seconds of game time before the scale starts to change

  // Starts (or restarts) the object's scale tween.
  static ScaleTween* scaleTo(GameObject& object, Vec3 to, float duration, float delay = 0);
  // The easing curve, from 0 at t = 0 to 1 at t = 1.
  static float ease(float t);

  void update() override;

 private:
  float elapsed_ = 0;
  bool begun_ = false;
  Vec3 from_{};
};

}  // namespace rt
