/*
 * Registers the waypoint list by name for the engine's reflection.
 */
#include "examiner/ExaminerRoute.h"

RT_REFLECT(ExaminerRoute, rt::Component) {
  t.field("waypoints", &ExaminerRoute::waypoints);
}
