// The stop line. The car must stand (5 km/h or less) for 50 stay reports in total; the slow
// moments of several visits add up, so a driver who rolled off too early only needs to finish
// the stop next time. Every exit short of the total shows the missed-stop alert.
#pragma once

#include "platform/core/engine.h"

class stopSignCheck : public rt::Component {
 public:
  static constexpr float kStoppedKmh = 5;
  static constexpr int kReportsToStop = 50;  // 1 s at the 0.02 s physics step, one car collider

  int count = 0;  // slow stay reports so far; never reset
  rt::Handle<rt::GameObject> stopSignIcon;
  rt::Handle<rt::GameObject> signFollow;
  rt::Handle<rt::GameObject> signNotFollow;
  bool noLeftTurn = false;  // a no-left-turn sign stands at this line too
  rt::Handle<rt::GameObject> noLeftSign;

  void start() override;
  void onTriggerStay(rt::Collider& other) override;
  void onTriggerExit(rt::Collider& other) override;

  bool accepted() const { return oneTime; }

 private:
  bool oneTime = false;  // the stop has been accepted
  bool reportedNoCar_ = false;
};
