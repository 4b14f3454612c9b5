// The app-open ad: one full-screen ad from the primary network, loaded when the manager starts,
// kept for at most 4 hours on the UTC clock, and shown when the scene calls showAppOpen (the
// splash scene binds it to the app coming back from the background). After each show the next
// one loads. One manager lives for the whole run; later copies remove themselves.
//
// Threads. The load result and the ad's events may come from the network's threads; each hands
// its work to the primary network's main-thread queue, so the fields below are touched on the
// main thread only and the clock is read there too.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ads/primary_ad_network.h"
#include "platform/clock/date_time.h"
#include "platform/core/engine.h"

class appOpenManager : public rt::Component {
 public:
  static inline rt::Handle<appOpenManager> instance;

  // Editor settings.
  bool TestAds = false;        // TestAdmob_App_Open replaces Admob_App_Open for the whole run
  std::string Admob_App_Open;  // the release unit
  // The primary network's published test unit for app-open ads.
  std::string TestAdmob_App_Open;

  static constexpr double kAdLifeHours = 4;

  void LoadAd();
  void ShowAdIfAvailable();
  void showAppOpen();

  // For scenarios and the inspector.
  bool hasAd() const { return ad != nullptr; }
  bool showingAd() const { return isShowingAd; }
  rt::DateTime loadedAt() const { return rt::DateTime{loadTime}; }

  void start() override;

 private:
  bool IsAdAvailable() const;
  void onAdLoaded(std::shared_ptr<rt::ads::AppOpenAd> loaded,
                  const std::optional<rt::ads::AdError>& error);
  void attachHandlers(rt::ads::AppOpenAd& shown);
  rt::Handle<appOpenManager> self() { return rt::Handle<appOpenManager>(this); }

  std::shared_ptr<rt::ads::AppOpenAd> ad;
  bool isShowingAd = false;  // from the shown ad's impression until it closes
  rt::UtcTime loadTime{};
};
