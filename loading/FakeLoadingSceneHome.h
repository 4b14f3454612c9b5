// A timed loading screen back to a named scene (the menu), shown from a paused game: it sets
// the time scale to 1 first so it runs.
#pragma once

#include <string>

#include "loading/TimedLoadingScreen.h"

class FakeLoadingSceneHome : public TimedLoadingScreen {
 public:
  std::string sceneName;

  void onEnable() override;

 protected:
  void endStep() override;
};
