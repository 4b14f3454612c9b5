#include "ads/appOpenManager.h"

#include <chrono>

#include "platform/ads/ad_networks.h"
#include "platform/clock/wall_clock.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

using rt::ads::AdNetworks;

namespace {

// Runs `work` on the main thread with the manager, if the manager still exists by then.
template <class Work>
void queued(rt::Handle<appOpenManager> manager, Work work) {
  AdNetworks::primary().runOnMainThread([manager, work = std::move(work)] {
    if (appOpenManager* m = manager.get()) work(*m);
  });
}

}  // namespace

void appOpenManager::start() {
  if (!instance)
    instance = this;
  else
    rt::destroy(&gameObject());
  rt::engine().keepAcrossLoads(&gameObject());
  if (TestAds) Admob_App_Open = TestAdmob_App_Open;
  LoadAd();
}

void appOpenManager::LoadAd() {
  rt::Log::debug("load");
  const rt::ads::AdRequest request;
  AdNetworks::primary().loadAppOpen(
      Admob_App_Open, request,
      [h = self()](std::shared_ptr<rt::ads::AppOpenAd> loaded,
                   const std::optional<rt::ads::AdError>& error) {
        queued(h, [loaded, error](appOpenManager& m) { m.onAdLoaded(loaded, error); });
      });
}

// A failed load is a normal outcome (no fill): the manager waits without an ad until a scene
// asks for another load.
void appOpenManager::onAdLoaded(std::shared_ptr<rt::ads::AppOpenAd> loaded,
                                const std::optional<rt::ads::AdError>& error) {
  if (error) return;
  if (!loaded) {
    rt::Log::error(
        "App open ad load answered with neither an ad nor an error; the ad held is kept");
    return;
  }
  ad = std::move(loaded);
  rt::Log::debug("App open ad loaded");
  loadTime = rt::WallClock::get().nowUtc();
}

// A device clock set back before the load time gives the ad no age we can trust: it is held back
// until the clock has passed its load time again.
bool appOpenManager::IsAdAvailable() const {
  if (!ad) return false;
  const rt::UtcTime now = rt::WallClock::get().nowUtc();
  const double hours = std::chrono::duration<double, std::ratio<3600>>(now - loadTime).count();
  if (hours < 0) {
    rt::Log::error("App open ad: the device clock reads " + rt::formatRoundTrip({now}) +
                   ", before the ad's load time " + rt::formatRoundTrip({loadTime}) +
                   "; the ad is not shown");
    return false;
  }
  return hours < kAdLifeHours;
}

void appOpenManager::ShowAdIfAvailable() {
  rt::Log::debug("show");
  if (!IsAdAvailable() || isShowingAd) return;
  attachHandlers(*ad);
  ad->show();
}

void appOpenManager::showAppOpen() {
  ShowAdIfAvailable();
}

// Paid, clicked and opened need nothing of the manager.
void appOpenManager::attachHandlers(rt::ads::AppOpenAd& shown) {
  shown.onAdImpressionRecorded([h = self()] {
    queued(h, [](appOpenManager& m) {
      rt::Log::debug("Displayed app open ad");
      m.isShowingAd = true;
      rt::Log::debug("Recorded ad impression");
    });
  });
  shown.onAdFullScreenContentClosed([h = self()] {
    queued(h, [](appOpenManager& m) {
      rt::Log::debug("Closed app open ad");
      m.ad = nullptr;
      m.isShowingAd = false;
      m.LoadAd();
    });
  });
  shown.onAdFullScreenContentFailed([h = self()](const std::optional<rt::ads::AdError>&) {
    queued(h, [](appOpenManager& m) {
      m.ad = nullptr;
      m.LoadAd();
    });
  });
}

RT_REFLECT(appOpenManager, rt::Component) {
  using M = appOpenManager;
  t.staticField("instance", &M::instance);
  t.field("TestAds", &M::TestAds);
  t.field("Admob_App_Open", &M::Admob_App_Open);
  t.field("TestAdmob_App_Open", &M::TestAdmob_App_Open);
  t.readOnly("hasAd", &M::hasAd);
  t.readOnly("isShowingAd", &M::showingAd);
  t.readOnly("loadTime", &M::loadedAt);
  t.op("LoadAd", &M::LoadAd);
  t.op("ShowAdIfAvailable", &M::ShowAdIfAvailable);
  t.op("showAppOpen", &M::showAppOpen);
}
