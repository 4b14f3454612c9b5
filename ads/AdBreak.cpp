#include "ads/AdBreak.h"

#include "ads/AdsHandler.h"
#include "ads/InterstitialCap.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace {

// The primary network's ad answers IsInterstitialAdReady; an ad waiting on the fallback network
// shows only in the status the manager keeps.
bool interstitialWaiting(AdsHandler& handler) {
  return handler.IsInterstitialAdReady() || AdsHandler::iAdStatus == AdsLoadingStatus::Loaded;
}

}  // namespace

void AdBreak::Show() {
  InterstitialCap* cap = InterstitialCap::instance.get();
  const bool allowed = cap ? cap->levelEnded() : true;
  AdsHandler* handler = findAdsHandler();
  if (!allowed || !handler || !handler->Loading.get() || !interstitialWaiting(*handler)) {
    goOn();
    return;
  }
  if (cap) cap->shown();
  rt::Log::debug("Interstitial break: showing");
  // The overlay counts in game time, which stands still behind the end panels; the loading
  // screens that follow run the game at full speed anyway.
  rt::Time::setTimeScale(1);
  handler->ShowInt(
      [self = rt::Handle<AdBreak>(this)] {
        if (AdBreak* b = self.get()) b->goOn();
      },
      IsTimeScaled);
}

void AdBreak::goOn() {
  rt::invokeAll(then);
}

RT_REFLECT(AdBreak, rt::Component) {
  t.field("then", &AdBreak::then);
  t.field("IsTimeScaled", &AdBreak::IsTimeScaled);
  t.op("Show", &AdBreak::Show);
}
