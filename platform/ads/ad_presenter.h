// What a front end draws for the ads: the network in use keeps "what is on screen now" (one
// full-screen placeholder, any number of banners) and is told when the player closes the
// full-screen one. The front end knows only this interface; the simulated network implements it,
// and a build with a real network would have nothing to present (the network draws its own ads).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ads/primary_ad_network.h"

namespace rt::ads {

enum class PlaceholderKind {
  Interstitial,
  Rewarded,
  RewardedInterstitial,
  AppOpen,
  FallbackPlacement
};

struct FullScreenPlaceholder {
  PlaceholderKind kind = PlaceholderKind::Interstitial;
  std::string unit;  // unit or placement identifier
  bool test = false;
  double shownAt = 0;  // engine real time
};

struct BannerPlaceholder {
  std::string unit;
  AdSize size = AdSize::Banner;
  AdPosition position = AdPosition::Bottom;
  bool test = false;
};

// What the player would see of the ads now: banners that are shown and have an ad, and the
// full-screen ad on top of everything, if any.
struct AdScreen {
  std::optional<FullScreenPlaceholder> fullScreen;
  std::vector<BannerPlaceholder> banners;
};

// When a rewarded ad counts as watched, and when any full-screen ad closes by itself (0: never).
struct AdTiming {
  double rewardSeconds = 3;
  double fullScreenSeconds = 5;
};

class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  virtual AdScreen screen() const = 0;
  // The player closed the full-screen ad; false when nothing full-screen is showing.
  virtual bool closeFullScreen() = 0;
  virtual AdTiming timing() const = 0;

  // The presenter of the network in use, for the front end; null when there is none.
  static AdPresenter* current();
  static void setCurrent(AdPresenter* presenter);
};

}  // namespace rt::ads
