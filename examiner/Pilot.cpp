#include "examiner/Pilot.h"

#include <algorithm>
#include <cmath>

namespace exam {

namespace {

constexpr float kReverseKmh = 7;       // backing up, never faster than this
constexpr float kTurnAroundDeg = 110;  // a line further round than this is behind the car
constexpr float kStuckSeconds = 1.5f;
constexpr float kBackOffSeconds = 1.6f;

float sign(float v) {
  return v < 0 ? -1.0f : 1.0f;
}

// Pedals for a speed (km/h, forwards) by a proportional rule with a little throttle kept on to
// hold a speed against drag and rolling.
void pedalsFor(float wantKmh, float kmh, Controls& c) {
  if (wantKmh < 0.5f) {
    c.throttle = 0;
    c.brake = 1;
    return;
  }
  if (kmh < -0.5f) {  // still rolling backwards: stop first
    c.throttle = 0;
    c.brake = 1;
    return;
  }
  float error = wantKmh - kmh;
  c.throttle = std::clamp(0.15f + 0.1f * error, 0.0f, 1.0f);
  // Stiff enough to follow a planned slow-down of a few m/s² within a km/h or two.
  c.brake = error < -0.5f ? std::clamp(-0.15f * (error + 0.5f), 0.0f, 1.0f) : 0.0f;
}

}  // namespace

float bearingDeg(const CarState& car, rt::Vec3 target) {
  rt::Vec3 d = flat(target) - car.position;
  return std::atan2(rt::dot(d, car.right), rt::dot(d, car.forward)) * rt::kRadToDeg;
}

void Pilot::enter(Mode mode) {
  mode_ = mode;
  modeTime_ = 0;
  stuckTime_ = 0;
  if (mode == Mode::BackOff) ++backOffs_;
  if (mode == Mode::TurnAround) ++turnArounds_;
}

Controls Pilot::step(const CarState& car, const Path& path, float wantKmh, float dt,
                     bool keepSpeed) {
  modeTime_ += dt;
  lastWant_ = wantKmh;
  float v = std::fabs(car.kmh) / 3.6f;
  float lookahead = std::clamp(3.0f + 0.35f * v, 3.5f, 14.0f) + v * std::max(0.0f, leadSeconds);
  float length = path.length();
  rt::Vec3 aim = path.at(std::min(lookahead, length));
  float bearing = length > 0.3f ? bearingDeg(car, aim) : 0.0f;
  Controls c;

  switch (mode_) {
    case Mode::Forward:
      if (std::fabs(bearing) > kTurnAroundDeg && length > 3 && wantKmh > 0.5f) {
        if (std::fabs(car.kmh) < 8) {
          turnSign_ = sign(bearing);
          enter(Mode::TurnAround);
          return step(car, path, wantKmh, 0, keepSpeed);
        }
        pedalsFor(0, car.kmh, c);  // too fast to turn round here: slow down first
        c.steer = sign(bearing);
        break;
      }
      c = forward(car, bearing, lookahead, wantKmh, dt, keepSpeed);
      break;

    case Mode::TurnAround:
      // Backing up with the wheels turned away from the line swings the nose towards it.
      c.steer = -turnSign_;
      c.throttle = car.kmh > -kReverseKmh ? -0.5f : 0.0f;
      if (car.kmh > 1) {
        c.throttle = 0;
        c.brake = 1;
      }
      if ((std::fabs(bearing) < 70 && modeTime_ > 0.3f) || modeTime_ > 3.5f) enter(Mode::Forward);
      break;

    case Mode::BackOff:
      c.steer = -lastSteer_;
      c.throttle = car.kmh > -kReverseKmh ? -0.5f : 0.0f;
      if (car.kmh > 1) {
        c.throttle = 0;
        c.brake = 1;
      }
      if (modeTime_ > kBackOffSeconds) enter(Mode::Forward);
      break;
  }
  if (mode_ == Mode::Forward) lastSteer_ = c.steer;
  return c;
}

Controls Pilot::forward(const CarState& car, float bearing, float lookahead, float wantKmh,
                        float dt, bool keepSpeed) {
  Controls c;
  float alpha = bearing * rt::kDegToRad;
  float wheel = std::atan(2 * wheelbase * std::sin(alpha) / lookahead) * rt::kRadToDeg;
  c.steer = std::clamp(wheel / maxSteerDeg, -1.0f, 1.0f);
  // A sharp bend at full lock is taken slowly.
  if (std::fabs(bearing) > 45 && !keepSpeed) wantKmh = std::min(wantKmh, 12.0f);
  lastWant_ = wantKmh;
  pedalsFor(wantKmh, car.kmh, c);

  bool pushing = c.throttle > 0.3f && wantKmh > 3;
  stuckTime_ = pushing && std::fabs(car.kmh) < 1 ? stuckTime_ + dt : 0;
  if (stuckTime_ > kStuckSeconds) enter(Mode::BackOff);
  return c;
}

}  // namespace exam
