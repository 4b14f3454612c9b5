// A short overlay of the game's own, not connected to the ad networks: shows two objects for 3 s
// of game time. One lives for the whole run.
#pragma once

#include "platform/core/engine.h"

class adsManager : public rt::Component {
 public:
  static inline rt::Handle<adsManager> instance;
  rt::Handle<rt::GameObject> canvasObject;
  rt::Handle<rt::GameObject> adsObject;

  void start() override;
  void showAds();
  // As showAds, with time running while the overlay shows; leaves the game paused afterwards.
  void showAds1();

 private:
  void setShown(bool shown);
  rt::Routine hideLater(bool pauseAfter);
};
