// The two ad networks in use. The game's backend (the simulated network) installs itself when the
// engine's systems are made; tests install the fake. Until something is installed an offline pair
// answers: it accepts every call and never calls back, so the ad framework stays in its
// not-initialised phase and shows nothing.
#pragma once

#include "platform/ads/fallback_ad_network.h"
#include "platform/ads/primary_ad_network.h"

namespace rt::ads {

class AdNetworks {
 public:
  // Not owned. use(nullptr, nullptr) goes back to the offline pair; call it before the installed
  // networks are destroyed.
  static void use(PrimaryAdNetwork* primary, FallbackAdNetwork* fallback);
  // Safe from any thread.
  static PrimaryAdNetwork& primary();
  static FallbackAdNetwork& fallback();
};

}  // namespace rt::ads
