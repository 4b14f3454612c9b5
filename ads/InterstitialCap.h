// How often the game may put an interstitial in front of the player: at most one every
// `levelsPerAd` levels and `secondsBetween` seconds, and none in the first
// `firstRunQuietSeconds` of the very first run. It sits on the ad manager's object in the first
// scene, so the count runs across every scene of the run; designers tune it there.
//
// Seconds here are the device's real time since start-up, not game time: the breaks come while
// the game is paused behind the level's end panels, where game time stands still.
#pragma once

#include <optional>

#include "platform/core/engine.h"

// The decision alone, so it can be checked without a scene.
struct InterstitialPacing {
  int levelsPerAd = 2;
  double secondsBetween = 75;
  double firstRunQuietSeconds = 60;

  // `levelsSinceAd` counts the break being decided; `lastShownAt` is empty before the first
  // interstitial of the run.
  bool allows(int levelsSinceAd, double now, std::optional<double> lastShownAt,
              bool firstRun) const;
};

class InterstitialCap : public rt::Component {
 public:
  int levelsPerAd = 2;
  float secondsBetween = 75;
  float firstRunQuietSeconds = 60;

  // The first cap to start; later copies remove themselves.
  static inline rt::Handle<InterstitialCap> instance;

  void start() override;

  // A level has ended at a break: counts it and says whether an interstitial may be shown now.
  bool levelEnded();
  // An interstitial was put on screen at this break.
  void shown();

  int levelsSinceAd() const { return levelsSinceAd_; }
  bool firstRun() const { return firstRun_; }

 private:
  int levelsSinceAd_ = 0;
  std::optional<double> lastShownAt_;
  bool firstRun_ = true;
};
