// A timed loading screen that loads the running scene again.
#pragma once

#include "loading/TimedLoadingScreen.h"

class FakeLoadingSceneRestart : public TimedLoadingScreen {
 public:
  void onEnable() override;

 protected:
  void endStep() override;
};
