// On a loading screen: the medium rectangle replaces small banner 1 when the screen shows; the
// screen hides it itself through HideBigBanner.
#pragma once

#include "platform/core/engine.h"

class ShowBigBannerLoading : public rt::Component {
 public:
  void onEnable() override;
  void HideBigBanner();
};
