/*
 * Lists the members of CarStats under the names by which reflected data refers to them.
 */
#include "data/CarStats.h"

RT_RECORD(CarStats) {
  t.field("CarModel", &CarStats::CarModel);
  t.field("objectName", &CarStats::objectName);
  t.field("Acceleration", &CarStats::Acceleration);
  t.field("Handling", &CarStats::Handling);
  t.field("Grip", &CarStats::Grip);
  t.field("TopSpeed", &CarStats::TopSpeed);
  t.field("Price", &CarStats::Price);
}
