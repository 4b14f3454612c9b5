// The first screen of the app: after kShowSeconds it moves on to the second scene of the build
// list (the percentage loader).
#pragma once

#include "platform/core/engine.h"

class SplashPanel : public rt::Component {
 public:
  static constexpr double kShowSeconds = 9.0;
  static constexpr int kNextScene = 1;

  void start() override;

  rt::Routine LoadNextScene();
};
