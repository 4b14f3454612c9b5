// Hides its object kShownSeconds of game time after each showing. A hide still pending when the
// object is hidden by something else is dropped, so every showing lasts the full second.
#pragma once

#include "platform/core/engine.h"

class autoEnableFalse : public rt::Component {
 public:
  static constexpr double kShownSeconds = 1.0;

  void onEnable() override;
  void onDisable() override;

  void delay();
};
