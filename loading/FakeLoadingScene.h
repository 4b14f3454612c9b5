// A timed loading screen into a named scene. It fills at whatever time scale it finds, so it
// stands still while the game is paused.
#pragma once

#include <string>

#include "loading/TimedLoadingScreen.h"

class FakeLoadingScene : public TimedLoadingScreen {
 public:
  std::string sceneName;

  void onEnable() override;

 protected:
  void endStep() override;
};
