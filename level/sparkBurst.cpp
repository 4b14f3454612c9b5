/*
 * Computes each spark's position and size directly from the age of the burst, so no velocity is
 * stored per spark. Showing the object resets the age, and update advances it until the lifetime
 * is reached.
 */
#include "level/sparkBurst.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"

rt::Vec3 sparkBurst::direction(size_t index, size_t count) const {
  constexpr float kGoldenAngle = 2.39996323f;  // radians
  float n = static_cast<float>(std::max<size_t>(count, 1));
  // From near the vertical out to `spread` of the way to the horizon, one ring per spark.
  float tilt = std::clamp(spread, 0.0f, 1.0f) * 1.5707964f * std::sqrt((index + 0.5f) / n);
  float around = kGoldenAngle * static_cast<float>(index);
  return {std::sin(tilt) * std::cos(around), std::cos(tilt), std::sin(tilt) * std::sin(around)};
}

void sparkBurst::place() {
  const auto& sparks = gameObject().children();
  const bool alive = age_ < lifetime;
  // Testing alive first also avoids dividing by a lifetime of 0.
  const float shrink = alive ? 1 - age_ / lifetime : 0;
  for (size_t k = 0; k < sparks.size(); ++k) {
    rt::GameObject* spark = sparks[k];
    if (spark->activeSelf() != alive) spark->setActive(alive);
    if (!alive) continue;
    rt::Vec3 at = direction(k, sparks.size()) * (speed * age_);
    at.y -= 0.5f * gravity * age_ * age_;
    spark->transform().setLocalPosition(at);
    spark->transform().setLocalScale({shrink, shrink, shrink});
  }
}

void sparkBurst::onEnable() {
  age_ = 0;
  place();
}

void sparkBurst::update() {
  if (age_ >= lifetime) return;
  // Capping the age at lifetime gives place() one last call that hides the sparks; later updates
  // return early.
  age_ = std::min(lifetime, age_ + rt::Time::deltaTime());
  place();
}

RT_REFLECT(sparkBurst, rt::Component) {
  t.field("speed", &sparkBurst::speed);
  t.field("gravity", &sparkBurst::gravity);
  t.field("lifetime", &sparkBurst::lifetime);
  t.field("spread", &sparkBurst::spread);
  t.readOnly("age", &sparkBurst::age);
}
