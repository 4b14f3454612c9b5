// A natural break for an interstitial, bound to the buttons that end a level (Next, Restart,
// Home): `Show` counts the level with the scene's InterstitialCap and, when the cap allows and an
// interstitial is there to show, runs the handler's loading overlay (ShowInt) with `then` as its
// AfterLoading callback, so the loading screen starts behind the ad. Otherwise `then` runs at
// once and the player goes on without an ad.
#pragma once

#include "platform/core/action.h"
#include "platform/core/engine.h"

class AdBreak : public rt::Component {
 public:
  rt::ActionList then;
  // Passed to ShowInt: close the overlay together with the callback (true) or 0.1 s after it.
  bool IsTimeScaled = true;

  void Show();

 private:
  void goOn();
};
