#include "ads/InterstitialCap.h"

#include "data/PrefKeys.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"

bool InterstitialPacing::allows(int levelsSinceAd, double now, std::optional<double> lastShownAt,
                                bool firstRun) const {
  if (firstRun && now < firstRunQuietSeconds) return false;
  if (levelsSinceAd < levelsPerAd) return false;
  return !lastShownAt || now - *lastShownAt >= secondsBetween;
}

// A run is the first one until an earlier run has marked the store; the mark is written here, so
// the second launch is no longer a first run even if the first never reached a break.
void InterstitialCap::start() {
  if (instance && instance.get() != this) {
    rt::destroy(&gameObject());
    return;
  }
  instance = this;
  rt::engine().keepAcrossLoads(&gameObject());
  firstRun_ = !rt::Prefs::hasKey(PrefKeys::AdsRunBefore);
  rt::Prefs::setInt(PrefKeys::AdsRunBefore, 1);
}

bool InterstitialCap::levelEnded() {
  ++levelsSinceAd_;
  const InterstitialPacing pacing{levelsPerAd, secondsBetween, firstRunQuietSeconds};
  const bool allowed = pacing.allows(levelsSinceAd_, rt::Time::realtime(), lastShownAt_, firstRun_);
  rt::Log::debug(std::string("Interstitial break after ") + std::to_string(levelsSinceAd_) +
                 (levelsSinceAd_ == 1 ? " level: " : " levels: ") +
                 (allowed ? "may show" : "capped"));
  return allowed;
}

void InterstitialCap::shown() {
  levelsSinceAd_ = 0;
  lastShownAt_ = rt::Time::realtime();
}

RT_REFLECT(InterstitialCap, rt::Component) {
  t.field("levelsPerAd", &InterstitialCap::levelsPerAd);
  t.field("secondsBetween", &InterstitialCap::secondsBetween);
  t.field("firstRunQuietSeconds", &InterstitialCap::firstRunQuietSeconds);
  t.staticField("instance", &InterstitialCap::instance);
  t.readOnly("levelsSinceAd", &InterstitialCap::levelsSinceAd);
  t.readOnly("firstRun", &InterstitialCap::firstRun);
}
