// The small banners of a level, shown while one of its panels is up (pause, level complete, level
// failed, the race's loss, the ending) and put away when it goes. The driving HUD itself leaves no
// room for a banner at any anchor the network offers: its controls, hint bar and read-outs fill
// the top and bottom edges at every window shape, so the banners wait for the driving to stop.
#pragma once

#include "platform/core/engine.h"

class PanelBanner : public rt::Component {
 public:
  void onEnable() override;
  void onDisable() override;
};

// Asks for the interstitial of the level's next break when the level starts, without the banners
// that AdCallingFn would put over the driving HUD.
class LevelAds : public rt::Component {
 public:
  void start() override;
};
