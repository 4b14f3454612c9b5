/*
 * Eases an object's local scale to a target after a delay, then destroys the component; calling
 * scaleTo again restarts a tween still running.
 */
#include "platform/tween/scale_tween.h"

#include <algorithm>

#include "platform/core/time.h"

namespace rt {

ScaleTween* ScaleTween::scaleTo(GameObject& object, Vec3 target, float seconds, float after) {
  auto* tween = object.getComponent<ScaleTween>();
  // A tween awaiting destruction returns early from update, so reusing it would scale nothing.
  if (!tween || tween->destroyPending()) tween = object.addComponent<ScaleTween>();
  tween->to = target;
  tween->duration = seconds;
  tween->delay = after;
  tween->elapsed_ = 0;
  tween->begun_ = false;
  return tween;
}

float ScaleTween::ease(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float u = 1.0f - t;
  // Fast start, slow finish: t = 0.5 gives 1 - 0.125 = 0.875.
  return 1.0f - u * u * u;
}

void ScaleTween::update() {
  if (destroyPending()) return;
  elapsed_ += Time::deltaTime();
  if (elapsed_ < delay) return;
  if (!begun_) {
    // Read only once the delay is over, so a restarted tween continues from the scale it finds
    // then.
    from_ = transform().localScale();
    begun_ = true;
  }
  float t = duration > 0 ? (elapsed_ - delay) / duration : 1.0f;
  if (t < 1.0f) {
    transform().setLocalScale(lerp(from_, to, ease(t)));
    return;
  }
  transform().setLocalScale(to);
  Engine::get().destroy(this);
}

RT_REFLECT(ScaleTween, Component) {
  t.field("to", &ScaleTween::to);
  t.field("duration", &ScaleTween::duration);
  t.field("delay", &ScaleTween::delay);
}

}  // namespace rt
