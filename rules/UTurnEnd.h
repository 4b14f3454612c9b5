// The end of a U-turn check: leaving it judges the pending turn of its group and clears it, so
// one pass through an entry is judged once however often the car leaves the end.
#pragma once

#include "rules/UTurnManager.h"

class UTurnEnd : public rt::Component {
 public:
  rt::Handle<UTurnManager> _uTurnManager;

  void start() override;
  void onTriggerExit(rt::Collider& other) override;
};
