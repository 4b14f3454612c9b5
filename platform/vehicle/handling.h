// The figures a car's tuning gives on a flat, empty road: what the showroom's ratings promise and
// what a learner feels. Measured by driving the car template in an engine of its own, on code
// control, at the game's fixed step; the same figures every run.
#pragma once

#include <string>

namespace rt {

struct HandlingFigures {
  bool ok = false;          // the template loaded and drove
  float to50 = -1;          // seconds from rest to 50 km/h at full throttle (-1: never)
  float to100 = -1;         // ... to 100 km/h
  float topKmh = 0;         // the highest speed in a minute of full throttle
  float boostTopKmh = 0;    // the same with the boost burning throughout
  float reverseKmh = 0;     // the highest speed in ten seconds of full reverse
  float stop50 = 0;         // metres from 50 km/h to standing, on full brake
  float turningCircle = 0;  // metres across the circle the car's centre traces at full lock
};

HandlingFigures measureHandling(const std::string& carTemplate);

}  // namespace rt
