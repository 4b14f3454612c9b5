#include "examiner/Novice.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace exam {

namespace {

float between(std::mt19937& rng, float lo, float hi) {
  return std::uniform_real_distribution<float>(lo, hi)(rng);
}

}  // namespace

Novice::Novice(uint32_t seed) {
  std::mt19937 rng(seed);
  style_.reactionSeconds = between(rng, 0.2f, 0.3f);
  style_.tapSeconds = between(rng, 0.08f, 0.14f);
  style_.townKmh = between(rng, 30, 38);
  style_.raceKmh = between(rng, 60, 80);
  style_.speedSlack = between(rng, 2, 5);
  style_.bendShare = between(rng, 0.75f, 0.9f);
  style_.steerSlack = between(rng, 0.12f, 0.2f);
}

Controls Novice::step(const Controls& wish, float wantKmh, float kmh, float wheel, float dt) {
  now_ += dt;
  seen_.push_back({now_, wish, wantKmh, kmh});
  // What the learner acts on now is what was in front of them a reaction time ago.
  while (seen_.size() > 1 && seen_[1].at <= now_ - style_.reactionSeconds) seen_.pop_front();
  const Seen& s = seen_.front();

  Controls keys;
  // Steering: a key is held while the wheels are short of where the learner wants them, let go
  // once they are there; no key is pressed or let go quicker than a tap.
  float aim = std::clamp(s.wish.steer, -1.0f, 1.0f);
  // A key once down stays down until the wheels get there.
  // Small corrections are left to the car, which runs straight and centres its wheel itself.
  int want = 0;
  const float slack = style_.steerSlack;
  // Full lock is held for as long as it is wanted.
  if (aim > slack && (aim > wheel + slack || (steerKey_ > 0 && (aim > wheel || aim > 0.98f))))
    want = 1;
  if (aim < -slack && (aim < wheel - slack || (steerKey_ < 0 && (aim < wheel || aim < -0.98f))))
    want = -1;
  if (want != steerKey_ && now_ - steerKeySince_ >= style_.tapSeconds) {
    steerKey_ = want;
    steerKeySince_ = now_;
  }
  keys.steer = static_cast<float>(steerKey_);

  // The pedals: the brake key to stop or to shed a lot of speed, the throttle key to get back up
  // to the wish, nothing in between (the engine braking does the rest).
  bool backwards = s.wish.throttle < -0.05f;
  if (backwards) {
    // The Down key: it brakes while the car rolls forwards and reverses once it stands.
    gas_ = false;
    brake_ = kmh > 2;
    keys.throttle = brake_ ? 0.0f : -0.6f;
    keys.brake = brake_ ? 1.0f : 0.0f;
    return keys;
  }
  if (s.wantKmh < 0.5f) {
    gas_ = false;
    brake_ = true;
  } else {
    // A stop line or a bend coming nearer is in plain view: the learner does not speed up
    // towards it, though they are late to brake for it.
    float gasWant = std::min(s.wantKmh, wantKmh);
    if (s.kmh < gasWant - style_.speedSlack) gas_ = true;
    if (s.kmh >= gasWant) gas_ = false;
    // Close to a stop the learner brakes on a smaller excess: rolling on is what they fear.
    float over = std::clamp(1 + 0.1f * s.wantKmh, 1.5f, 4.0f);
    brake_ = s.kmh > s.wantKmh + over || (s.wish.brake > 0.5f && s.kmh > 1);
    if (brake_) gas_ = false;
  }
  keys.throttle = gas_ ? 1.0f : 0.0f;
  keys.brake = brake_ ? 1.0f : 0.0f;
  return keys;
}

}  // namespace exam
