/*
 * Advances a clock by game time, finds the step that clock falls in, and switches the lamp objects
 * when the step changes. The clock itself keeps growing; stepAt wraps it into one cycle on each
 * lookup.
 */
#include "platform/traffic/traffic_lights.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace rt {

float TrafficLightCycler::cycleLength() const {
  float total = 0;
  for (auto& s : steps) total += std::max(0.0f, s.duration);
  return total;
}

int TrafficLightCycler::stepAt(double t) const {
  double len = cycleLength();
  // With no positive duration the first step stays lit; -1, for no steps at all, lights nothing.
  if (len <= 0) return steps.empty() ? -1 : 0;
  t = std::fmod(t, len);
  if (t < 0) t += len;
  // With durations 8, 2 and 8, t = 27 wraps to 9; taking off 8 leaves 1, then 2 more goes below
  // zero, so index 1.
  for (size_t i = 0; i < steps.size(); ++i) {
    t -= std::max(0.0f, steps[i].duration);
    if (t < 0) return static_cast<int>(i);
  }
  // Rounding in the float sum can leave t at zero or above after the last step.
  return static_cast<int>(steps.size()) - 1;
}

void TrafficLightCycler::light(int index) {
  // Dark lamps first, so a lamp's own "switched on" reaction sees the others already off.
  for (size_t i = 0; i < steps.size(); ++i)
    if (static_cast<int>(i) != index)
      if (GameObject* l = steps[i].lamp.get()) l->setActive(false);
  current_ = index;
  if (index >= 0)
    if (GameObject* l = steps[index].lamp.get()) l->setActive(true);
}

void TrafficLightCycler::start() {
  if (cycleLength() <= 0 && !steps.empty())
    Log::error("traffic light \"" + gameObject().path() + "\" has no positive durations");
  clock_ = phase;
  light(stepAt(clock_));
}

void TrafficLightCycler::update() {
  clock_ += Time::deltaTime();
  int s = stepAt(clock_);
  if (s != current_) light(s);
}

RT_RECORD(LampStep) {
  t.field("lamp", &LampStep::lamp);
  t.field("duration", &LampStep::duration);
}

RT_REFLECT(TrafficLightCycler, Component) {
  t.field("steps", &TrafficLightCycler::steps);
  t.field("phase", &TrafficLightCycler::phase);
  t.readOnly("current", &TrafficLightCycler::current);
}

}  // namespace rt
