// One car of the catalogue. The showroom, the driving level and the level-end screen each hold
// the same ordered list of these; a car's place in that list is its car id ("Car", and the
// suffix of "unlockedCar" + id).
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/template_ref.h"

struct CarStats {
  rt::TemplateRef CarModel;  // the car to create: drivable in a level, on show in the showroom
  std::string objectName;    // display name
  // Ratings for the showroom's bars; no rule reads them.
  float Acceleration = 0;
  float Handling = 0;
  float Grip = 0;
  float TopSpeed = 0;
  int32_t Price = 0;  // in cash
};
