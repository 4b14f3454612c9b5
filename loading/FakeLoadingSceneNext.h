// A timed loading screen into the level in "LevelSelected" (the next-level button has already
// raised it; the menu's start button sets it by picking a level).
#pragma once

#include "loading/TimedLoadingScreen.h"

class FakeLoadingSceneNext : public TimedLoadingScreen {
 public:
  void onEnable() override;

 protected:
  void endStep() override;
};
