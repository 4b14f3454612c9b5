// The state of one U-turn check: which kind of entry the car passed last, and the group's alerts.
// Its entry and end volumes do the work; this only holds what they share.
#pragma once

#include "platform/core/engine.h"

class UTurnManager : public rt::Component {
 public:
  // At most one of the two is true; both false means no turn is pending.
  bool notUturn = false;  // came in through an entry that is not the U-turn path
  bool uTurn = false;     // came in through the U-turn entry
  rt::Handle<rt::GameObject> uTurnFollow;
  rt::Handle<rt::GameObject> uTurnBreak;
  // The group on the other side of the same turning place: once this turn is made, the other
  // group's volumes must stop judging. May be empty.
  rt::Handle<UTurnManager> _otherUturn;
  rt::Handle<rt::GameObject> arrow2nd;  // may be empty

  void start() override;
};
