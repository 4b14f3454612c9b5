// The check plane at a signalled junction's stop line. The lamps write the colour that lit last;
// the colour at the moment the car leaves is the judgement: red fines, green rewards, yellow (or
// no colour yet) says nothing. Every exit is judged, so leaving twice is judged twice.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/engine.h"

class checkTrafficLight : public rt::Component {
 public:
  static constexpr std::string_view kRed = "Red";
  static constexpr std::string_view kYellow = "Yellow";
  static constexpr std::string_view kGreen = "Green";

  std::string trafficMode;  // the colour of the lamp that lit last
  bool active = false;      // the car is inside

  void onTriggerEnter(rt::Collider& other) override;
  void onTriggerExit(rt::Collider& other) override;
};
