// A yield sign: the car must come down to 25 km/h or less while inside. The first slow report
// judges it followed for good; every exit without one shows the fine, and the sign stays open, so
// a later, slower visit can still be judged as followed.
#pragma once

#include "platform/core/engine.h"

class yieldSignCheck : public rt::Component {
 public:
  static constexpr float kYieldKmh = 25;

  rt::Handle<rt::GameObject> yieldSignIcon;
  rt::Handle<rt::GameObject> signFollow;
  rt::Handle<rt::GameObject> signNotFollow;

  void start() override;
  void onTriggerStay(rt::Collider& other) override;
  void onTriggerExit(rt::Collider& other) override;

  bool judged() const { return oneTime; }

 private:
  bool oneTime = false;  // judged as followed
  bool reportedNoCar_ = false;
};
