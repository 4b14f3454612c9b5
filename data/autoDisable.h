// Hides a short-lived notice 2.5 s of game time after each showing. A notice hidden early and
// shown again waits the full time anew: the wait is a routine, which ends when its object hides.
#pragma once

#include "platform/core/engine.h"

class autoDisable : public rt::Component {
 public:
  static constexpr double kShownSeconds = 2.5;

  // Designers' notes; nothing reads them.
  bool cashUpdate = false;
  bool add = false;
  bool subtract = false;

  void onEnable() override;

 private:
  rt::Routine hideLater();
};
