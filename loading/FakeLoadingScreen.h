// A timed loading screen that reveals another panel of the same scene. Unlike the others it is
// shown again and again, so hiding it resets it for a full run on the next showing.
#pragma once

#include "loading/TimedLoadingScreen.h"

class FakeLoadingScreen : public TimedLoadingScreen {
 public:
  rt::Handle<rt::GameObject> Screen;  // the panel to reveal

  void onEnable() override;
  void onDisable() override;

 protected:
  void endStep() override;
};
