// A car that drives itself along a list of waypoints: the race opponent. It steers for the next
// waypoint, keeps a cruising speed, brakes in time for sharp bends and stops after the last one.
// While something holds its car back with a high drag (the race start, the finish line) it lets
// go of the throttle, so it starts when the player's car is released and not before.
#pragma once

#include <vector>

#include "platform/core/engine.h"
#include "platform/vehicle/vehicle.h"

class RouteDriver : public rt::Component {
 public:
  std::vector<rt::Handle<rt::GameObject>> waypoints;
  float cruiseKmh = 40;
  float cornerKmh = 15;   // through a waypoint where the route bends by 60 degrees or more
  float reachRadius = 5;  // metres on the ground: a waypoint this close counts as passed
  float heldDrag = 1;     // a body drag above this means the car is being held in place
  float brakingRate = 4;  // m/s², how hard it plans to slow down for the next bend

  void start() override;
  void fixedUpdate() override;

  // Index of the waypoint it steers for; the count of waypoints once it has passed them all.
  int next() const { return static_cast<int>(next_); }

 private:
  size_t next_ = 0;
  bool reported_ = false;

  rt::CarController* car() const;
  void skipPassedWaypoints(rt::Vec3 at);
  float turnKmh(float degrees) const;
  float plannedKmh(rt::Vec3 at, float headingError) const;
  // Steers for `target`; returns how far off the car points, in degrees (positive: right).
  float steerFor(rt::CarController& c, rt::Vec3 target) const;
};
