// Creates the on-screen car controls from the built-in "Car Control" template when it starts.
#pragma once

#include "platform/core/engine.h"

class GameData : public rt::Component {
 public:
  static constexpr const char* kCarControlTemplate = "Car Control";

  void start() override;
};
