// A volume on a forbidden left turn: being in it is the violation, fined once however long the
// car stays or however often it comes back.
#pragma once

#include "platform/core/engine.h"

class noLeftTurnSign : public rt::Component {
 public:
  rt::Handle<rt::GameObject> signNotFollow;

  void start() override;
  void onTriggerStay(rt::Collider& other) override;

  bool fined() const { return oneTime; }

 private:
  bool oneTime = false;
};
