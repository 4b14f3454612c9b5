// An entry of a U-turn check: records in its group which way the car came in (the last entry
// passed decides) and shows the U-turn sign while the car is inside.
#pragma once

#include "rules/UTurnManager.h"

class UTurnStart : public rt::Component {
 public:
  rt::Handle<UTurnManager> _uTurnManager;
  bool uTurn = false;  // this entry is the path the route asks to turn on
  rt::Handle<rt::GameObject> sign;

  void start() override;
  void onTriggerEnter(rt::Collider& other) override;
  void onTriggerExit(rt::Collider& other) override;
};
