// While its object is shown, the medium rectangle takes small banner 1's place.
#pragma once

#include "platform/core/engine.h"

class ShowBigBanner : public rt::Component {
 public:
  void onEnable() override;
  // Asks for small banner 1 again, even if it was hidden before this object was shown.
  void onDisable() override;
};
