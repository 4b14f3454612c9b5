// Where the road bends between two points the examiner aims for, a level can show it the way:
// an ExaminerRoute on a route volume, the parking bay, the race line or a rule volume lists the
// points to drive through, in order, on the way to that object. The game itself never reads it.
#pragma once

#include <vector>

#include "platform/core/engine.h"

class ExaminerRoute : public rt::Component {
 public:
  // Passed in this order before heading for this object; plain objects, only their position
  // counts.
  std::vector<rt::Handle<rt::GameObject>> waypoints;
};
