// The traffic-system package: cycles a signal's lamps, switching each lamp's object on while it
// is lit and off while it is dark, in game time. Several signals run side by side, each with its
// own phase.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"

namespace rt {

struct LampStep {
  Handle<GameObject> lamp;
  float duration = 1;  // seconds of game time
};

class TrafficLightCycler : public Component {
 public:
  // In cycle order, e.g. green 8 s, yellow 2 s, red 8 s.
  std::vector<LampStep> steps;
  // Where in the cycle the signal starts, in seconds: two signals of one junction are offset.
  float phase = 0;

  // Index of the lit step.
  int current() const { return current_; }
  float cycleLength() const;

  void start() override;
  void update() override;

 private:
  int current_ = -1;
  double clock_ = 0;
  void light(int index);
  int stepAt(double t) const;
};

}  // namespace rt
