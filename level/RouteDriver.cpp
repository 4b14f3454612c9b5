#include "level/RouteDriver.h"

#include <algorithm>
#include <cmath>

#include "platform/bodies/bodies.h"
#include "platform/core/log.h"

namespace {

constexpr float kRadToDeg = 57.29578f;

rt::Vec3 flat(rt::Vec3 v) {
  return {v.x, 0, v.z};
}

// The turn from one leg to the next, in degrees (0 straight on, 180 straight back).
float bendDegrees(rt::Vec3 from, rt::Vec3 via, rt::Vec3 to) {
  rt::Vec3 a = flat(via - from), b = flat(to - via);
  if (a.length() < 1e-3f || b.length() < 1e-3f) return 0;
  float c = std::clamp(rt::dot(a.normalized(), b.normalized()), -1.0f, 1.0f);
  return std::acos(c) * kRadToDeg;
}

}  // namespace

rt::CarController* RouteDriver::car() const {
  return getComponent<rt::CarController>();
}

void RouteDriver::start() {
  rt::CarController* c = car();
  if (!c) {
    rt::Log::error(gameObject().path() + ": RouteDriver needs a CarController on its object");
    return;
  }
  if (c->playerControlled)
    rt::Log::error(gameObject().path() +
                   ": RouteDriver drives a car that the player controls too; its input wins");
  if (waypoints.empty())
    rt::Log::error(gameObject().path() + ": RouteDriver has no waypoints; the car stays put");
  c->startEngine();
}

void RouteDriver::skipPassedWaypoints(rt::Vec3 at) {
  while (next_ < waypoints.size()) {
    rt::GameObject* w = waypoints[next_].get();
    if (!w || flat(w->transform().position() - at).length() > reachRadius) return;
    ++next_;
  }
}

// The speed for a turn of `degrees`: the cruise when straight, the corner speed from 60 on.
float RouteDriver::turnKmh(float degrees) const {
  float share = std::clamp(degrees / 60.0f, 0.0f, 1.0f);
  return cruiseKmh + (cornerKmh - cruiseKmh) * share;
}

// The speed it may drive now: the cruise, or less while the car still points away from its
// waypoint (it is turning), or where the next waypoint bends the route so sharply that the car
// must be down to the corner speed by the time the waypoint counts as passed.
float RouteDriver::plannedKmh(rt::Vec3 at, float headingError) const {
  float kmh = turnKmh(std::fabs(headingError) * 2);
  if (next_ + 1 >= waypoints.size()) return kmh;
  rt::GameObject* via = waypoints[next_].get();
  rt::GameObject* to = waypoints[next_ + 1].get();
  if (!via || !to) return kmh;
  rt::Vec3 v = via->transform().position();
  float cornerMs = turnKmh(bendDegrees(at, v, to->transform().position())) / 3.6f;
  float distance = std::max(0.0f, flat(v - at).length() - reachRadius);
  float reachable = std::sqrt(cornerMs * cornerMs + 2 * brakingRate * distance) * 3.6f;
  return std::min(kmh, reachable);
}

float RouteDriver::steerFor(rt::CarController& c, rt::Vec3 target) const {
  const rt::Transform& t = c.transform();
  rt::Vec3 to = flat(target - t.position());
  rt::Vec3 ahead = flat(t.forward()), right = flat(t.right());
  float angle = std::atan2(rt::dot(to, right), rt::dot(to, ahead)) * kRadToDeg;
  c.steerInput = std::clamp(angle / std::max(1.0f, c.maxSteerAngle), -1.0f, 1.0f);
  return angle;
}

void RouteDriver::fixedUpdate() {
  rt::CarController* c = car();
  if (!c) return;
  auto* body = getComponent<rt::Rigidbody>();
  bool held = body && body->drag() > heldDrag;
  rt::Vec3 at = transform().position();
  skipPassedWaypoints(at);
  if (held || next_ >= waypoints.size()) {
    c->throttleInput = 0;
    c->steerInput = 0;
    c->brakeInput = held ? 0.0f : 1.0f;
    return;
  }
  rt::GameObject* w = waypoints[next_].get();
  if (!w) {
    if (!reported_)
      rt::Log::error(gameObject().path() + ": RouteDriver.waypoints[" + std::to_string(next_) +
                     "] is empty; the driver skips it");
    reported_ = true;
    ++next_;
    return;
  }
  float headingError = steerFor(*c, w->transform().position());
  float gap = plannedKmh(at, headingError) - c->forwardSpeedKmh();
  c->throttleInput = std::clamp(gap * 0.15f, 0.0f, 1.0f);
  c->brakeInput = gap < -3 ? std::clamp(-gap * 0.08f, 0.0f, 1.0f) : 0.0f;
}

RT_REFLECT(RouteDriver, rt::Component) {
  t.field("waypoints", &RouteDriver::waypoints);
  t.field("cruiseKmh", &RouteDriver::cruiseKmh);
  t.field("cornerKmh", &RouteDriver::cornerKmh);
  t.field("reachRadius", &RouteDriver::reachRadius);
  t.field("heldDrag", &RouteDriver::heldDrag);
  t.field("brakingRate", &RouteDriver::brakingRate);
  t.readOnly("next", &RouteDriver::next);
}
