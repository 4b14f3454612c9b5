// The banners: two small slots and the medium rectangle, each a two-step waterfall from its
// medium-tier unit to its low-tier unit. A slot falls to its low tier when its medium-tier banner
// fails to load, and never goes back.
#include <array>

#include "ads/Admob_LogHelper.h"
#include "ads/Logging.h"
#include "ads/VexaAdmobAdsManager.h"
#include "platform/core/log.h"

using rt::ads::AdNetworks;
using rt::ads::AdSize;
using rt::ads::BannerResult;
using rt::ads::BannerView;

// The two small slots differ only in their names, texts and the order of a few lines.
struct SmallTexts {
  const char* mediumRequest;
  const char* lowRequest;
  const char* mediumLoaded;
  const char* mediumFailed;
  const char* lowLoaded;
  const char* lowFailed;
  bool mediumFailureIsError;  // the medium tier's load failure goes to the error log
  const char* mediumShow;
  int mediumShowAt;  // written before step 0 (hide), 1 (show), 2 (set position) or 3 (after all)
  const char* lowShow;
  int lowShowAt;
};

namespace {

constexpr SmallTexts kFirstTexts{"FirstSmallBanner_M_Ecpm",
                                 "FirstSmallBanner_L_Ecpm",
                                 "FirstSmallBanner_M_Loaded_Ecpm",
                                 "FirstSmallBanner_M_Fail_Ecpm",
                                 "FirstSmallBanner_l_Loaded_Ecpm",
                                 "FirstSmallBanner_l_Fail_Ecpm",
                                 true,
                                 "Vexa >> FirstBanner_Medium_Ecpm_Show",
                                 0,
                                 "Vexa >> SmallBanner_First_ECPM_Show",
                                 1};
constexpr SmallTexts kSecondTexts{"SecondSmallBanner_M_Ecpm",
                                  "SecondSmallBanner_L_Ecpm",
                                  "2ndSmallBanner_M_Loaded_Ecpm",
                                  "2ndSmallBanner_M_Failed_Ecpm",
                                  "2ndSmallBanner_l_Loaded_Ecpm",
                                  "2ndSmallBanner_l_Fail_Ecpm",
                                  false,
                                  "SecondBanner_Medium__Ecpm_Show",
                                  3,
                                  "SecondBanner_Low_Ecpm_Show",
                                  3};

rt::ads::AdPosition toAdPosition(BannerPosition position) {
  return static_cast<rt::ads::AdPosition>(static_cast<int32_t>(position));
}

// Hiding is also done outside a show (a hide request, a load): a failure there is the network's
// bad answer, logged, and the next banner is still hidden.
void reportHideFailure(const BannerResult& result, const char* what) {
  if (result)
    rt::Log::error(std::string(what) + ": the network could not hide it: " + result->description);
}

// Hides, shows and moves a banner, writing `line` before step `lineAt`; stops at the first step
// the network fails and writes the failure after `errorPrefix`.
void showBanner(BannerView& view, rt::ads::AdPosition position, const char* line, int lineAt,
                const char* errorPrefix) {
  const std::array<std::function<BannerResult()>, 3> steps{
      [&] { return view.hide(); }, [&] { return view.show(); },
      [&] { return view.setPosition(position); }};
  for (int i = 0; i < 3; ++i) {
    if (line && i == lineAt) Logging::Log(line);
    if (BannerResult failure = steps[i]()) {
      Logging::Log(errorPrefix + failure->description);
      return;
    }
  }
  if (line && lineAt >= 3) Logging::Log(line);
}

}  // namespace

template <class Entry>
struct VexaAdmobAdsManager::SmallSlot {
  int index;  // 1 or 2
  std::atomic<bool>& loaded;
  BannerPosition position;
  const std::string& mediumUnit;
  const std::string& lowUnit;
  BannerSlot& mediumView;
  BannerSlot& lowView;
  TierFlag& mediumTier;
  TierFlag& lowTier;
  std::atomic<AdsLoadingStatus>& status;
  ReloadList<Entry>& reloads;
  Entry entry;
  bool showAllowed;
  const SmallTexts& texts;
};

VexaAdmobAdsManager::SmallSlot<VexaAdmobAdsManager::SmallFirstBannerLow>
VexaAdmobAdsManager::firstSlot() {
  return {1,
          isSmallBannerLoadedFirst,
          banner1,
          ids().SmallBanner_1_Medium_Ecpm,
          ids().Small_banners_1_Low_Ecpm,
          SmallBanner_L_Medium_Ecpm,
          SmallBanner_L_Low_ECPM,
          FirstBanner_Medium_Ecpm,
          FirstBanner_Low_Ecpm,
          smallBannerStatus,
          First_Small_Banner_Low_Ecpm,
          {self(), &VexaAdmobAdsManager::Load_SmallBanner1},
          isAdmobInitialized && TwoBanners,
          kFirstTexts};
}

VexaAdmobAdsManager::SmallSlot<VexaAdmobAdsManager::SmallBannr2ndLowEcmp>
VexaAdmobAdsManager::secondSlot() {
  return {2,
          isSmallBannerLoadedSecond,
          banner2,
          ids().SmallBanner_2_Medium_Ecpm,
          ids().Small_banners_2_Low_Ecpm,
          SmallBanner_R_Medium_Ecpm,
          SmallBanner_R_Low_ECPM,
          SecondBanner_Medium_Ecpm,
          SecondBanner_Low_Ecpm,
          small2ndBannerStatus,
          Second_Small_banner_Low_Ecpm,
          {self(), &VexaAdmobAdsManager::Load_SmallBanner2},
          isAdmobInitialized.load(),
          kSecondTexts};
}

// Handlers know their slot only by number.
template <class F>
void VexaAdmobAdsManager::withSmallSlot(int index, F&& f) {
  if (index == 1)
    f(firstSlot());
  else
    f(secondSlot());
}

// ---- Small slots ----

bool VexaAdmobAdsManager::IsSmallFirstBannerReady() {
  return isSmallBannerLoadedFirst;
}
bool VexaAdmobAdsManager::IsSecondBannerReady() {
  return isSmallBannerLoadedSecond;
}
void VexaAdmobAdsManager::Load_SmallBanner1() {
  loadSmall(firstSlot());
}
void VexaAdmobAdsManager::Load_SmallBanner2() {
  loadSmall(secondSlot());
}
void VexaAdmobAdsManager::Show_SmallBanner1() {
  showSmall(firstSlot());
}
void VexaAdmobAdsManager::ShowBanner() {
  Show_SmallBanner1();
}
void VexaAdmobAdsManager::Show_SmallBanner2() {
  showSmall(secondSlot());
}
void VexaAdmobAdsManager::Hide_SmallBanner1Event() {
  hideSmall(firstSlot());
}
void VexaAdmobAdsManager::Hide_SmallBanner2Event() {
  hideSmall(secondSlot());
}

template <class Entry>
void VexaAdmobAdsManager::loadSmall(const SmallSlot<Entry>& slot) {
  if (slot.loaded) return;
  if (!networkReachable()) return;
  const bool medium = slot.mediumTier;
  if (!medium && !slot.lowTier) return;
  const std::string& unit = medium ? slot.mediumUnit : slot.lowUnit;
  auto view = AdNetworks::primary().createBanner(unit, AdSize::Banner, toAdPosition(slot.position));
  if (!view) {
    rt::Log::error("small banner " + std::to_string(slot.index) +
                   ": the network made no banner for unit '" + unit + "'");
    return;
  }
  if (medium) {
    slot.mediumView.store(view);
    slot.reloads.add(slot.entry);
    Logging::Log(slot.texts.mediumRequest);
  } else {
    slot.lowView.store(view);
    Logging::Log(slot.texts.lowRequest);
  }
  attachSmallHandlers(slot, *view, medium);
  view->loadAd(rt::ads::AdRequest{});
  reportHideFailure(view->hide(), "small banner after its load request");
}

template <class Entry>
void VexaAdmobAdsManager::attachSmallHandlers(const SmallSlot<Entry>& slot, BannerView& view,
                                              bool medium) {
  const int index = slot.index;
  // Network threads call these. The manager (its handle included) is read only on the main
  // thread, where it cannot be destroyed underneath; the view calls its own handlers, so it is
  // there to be asked for its response.
  view.onBannerAdLoaded([h = self(), index, medium, v = &view] {
    Logging::Log("Banner view loaded an ad with response : " + responseText(v->responseInfo()));
    queued(h, [index, medium](VexaAdmobAdsManager& mm) {
      mm.withSmallSlot(index, [&](const auto& s) { mm.smallLoaded(s, medium); });
    });
  });
  view.onBannerAdLoadFailed([h = self(), index, medium](const auto& error) {
    const std::string text = "Banner view failed to load an ad with error : " + errorText(error);
    const bool toError = medium && (index == 1 ? kFirstTexts : kSecondTexts).mediumFailureIsError;
    if (toError)
      rt::Log::error(text);
    else
      Logging::Log(text);
    queued(h, [index, medium](VexaAdmobAdsManager& mm) {
      mm.withSmallSlot(index, [&](const auto& s) { mm.smallFailed(s, medium); });
    });
  });
}

template <class Entry>
void VexaAdmobAdsManager::smallLoaded(const SmallSlot<Entry>& slot, bool medium) {
  if (medium) {
    if (!slot.mediumTier) return;
    slot.status = AdsLoadingStatus::Loaded;
    slot.reloads.remove(slot.entry);
    Logging::Log(slot.texts.mediumLoaded);
    slot.loaded = true;
    slot.mediumTier = true;
  } else {
    if (!slot.lowTier) return;
    slot.status = AdsLoadingStatus::Loaded;
    slot.loaded = true;
    slot.lowTier = true;
    Logging::Log(slot.texts.lowLoaded);
  }
}

// A medium-tier failure before any success finds the slot's entries still in its list, so the
// low tier loads once per outstanding request; after a success they are gone and the slot only
// moves to its low tier.
template <class Entry>
void VexaAdmobAdsManager::smallFailed(const SmallSlot<Entry>& slot, bool medium) {
  if (medium) {
    if (!slot.mediumTier) return;
    slot.status = AdsLoadingStatus::NoInventory;
    Logging::Log(slot.texts.mediumFailed);
    slot.loaded = false;
    slot.lowTier = true;
    slot.reloads.invoke();
  } else {
    if (!slot.lowTier) return;
    slot.status = AdsLoadingStatus::NoInventory;
    Logging::Log(slot.texts.lowFailed);
    slot.loaded = false;
  }
}

// A show does not wait for the ad: a banner still loading is shown and appears when it arrives.
template <class Entry>
void VexaAdmobAdsManager::showSmall(const SmallSlot<Entry>& slot) {
  hideSmall(slot);
  if (!slot.showAllowed) return;
  std::shared_ptr<BannerView> view;
  const char* line = nullptr;
  int lineAt = 0;
  if (slot.mediumTier && (view = slot.mediumView.load())) {
    line = slot.texts.mediumShow;
    lineAt = slot.texts.mediumShowAt;
  } else if (slot.lowTier && (view = slot.lowView.load())) {
    line = slot.texts.lowShow;
    lineAt = slot.texts.lowShowAt;
  } else {
    return;
  }
  showBanner(*view, toAdPosition(slot.position), line, lineAt, "Small Banner Error: ");
}

template <class Entry>
void VexaAdmobAdsManager::hideSmall(const SmallSlot<Entry>& slot) {
  if (auto view = slot.mediumView.load()) {
    reportHideFailure(view->hide(), "small banner, medium tier");
    Logging::Log("Admob:smallBanner:Hide_M_Ecpm");
  }
  if (auto view = slot.lowView.load()) {
    Logging::Log("Admob:smallBanner:Hide_L_Ecpm");
    reportHideFailure(view->hide(), "small banner, low tier");
  }
}

// ---- Medium rectangle ----

bool VexaAdmobAdsManager::IsMediumBannerReady() {
  return isMediumBannerLoaded;
}

void VexaAdmobAdsManager::LoadMediumBanner() {
  if (isMediumBannerLoaded) return;
  if (!networkReachable()) return;
  const bool medium = MediumBanner_Medium_Ecpm;
  if (!medium && !MediumBanner_Low_Ecpm) return;
  if (medium) {
    MediumbannerLowEcpm.add({self(), &VexaAdmobAdsManager::LoadMediumBanner});
    Admob_LogHelper::LogSender(AdmobEvents::MediumBanner_Load_MediumEcpm);
  } else {
    Admob_LogHelper::LogSender(AdmobEvents::MediumBanner_Load_LowEcpm);
  }
  const std::string& unit = medium ? ids().MediumBanner_Medium_Ecpm : ids().MediumBanner_Low_Ecpm;
  // Loaded at bottom-left; every show moves it to the position the scene asks for.
  auto view = AdNetworks::primary().createBanner(unit, AdSize::MediumRectangle,
                                                 rt::ads::AdPosition::BottomLeft);
  if (!view) {
    rt::Log::error("medium banner: the network made no banner for unit '" + unit + "'");
    return;
  }
  (medium ? MediumBannerMediumEcpm : MediumBannerLowEcpm).store(view);
  attachMediumHandlers(*view, medium);
  view->loadAd(rt::ads::AdRequest{});
  reportHideFailure(view->hide(), "medium banner after its load request");
}

void VexaAdmobAdsManager::attachMediumHandlers(BannerView& view, bool mediumTier) {
  const MediumBannerLowECPM entry{self(), &VexaAdmobAdsManager::LoadMediumBanner};
  view.onBannerAdLoaded([h = self(), mediumTier, v = &view] {
    Logging::Log("Banner view loaded an ad with response : " + responseText(v->responseInfo()));
    queued(h, [mediumTier](VexaAdmobAdsManager& mm) { mm.mediumLoaded(mediumTier); });
  });
  view.onBannerAdLoadFailed([h = self(), mediumTier](const auto& error) {
    Logging::Log("Banner view failed to load an ad with error : " + errorText(error));
    queued(h, [mediumTier](VexaAdmobAdsManager& mm) { mm.mediumFailed(mediumTier); });
  });
  view.onAdPaid(
      [](const rt::ads::AdValue& value) { Logging::Log(paidText("Banner view paid ", value)); });
  view.onAdImpressionRecorded([] { Logging::Log("Banner view recorded an impression."); });
  view.onAdClicked([] { Logging::Log("Banner view was clicked."); });
  view.onAdFullScreenContentOpened([h = self(), mediumTier, entry] {
    Logging::Log("Banner view full screen content opened.");
    queued(h, [mediumTier, entry](VexaAdmobAdsManager&) {
      if (mediumTier && MediumBanner_Medium_Ecpm) {
        Admob_LogHelper::LogSender(AdmobEvents::MediumBanner_Displayed_MediumEcpm);
        MediumbannerLowEcpm.remove(entry);
      } else if (!mediumTier && MediumBanner_Low_Ecpm) {
        Admob_LogHelper::LogSender(AdmobEvents::MediumBanner_Displayed_LowEcpm);
      }
    });
  });
  view.onAdFullScreenContentClosed([h = self(), mediumTier, entry] {
    Logging::Log("Banner view full screen content closed.");
    queued(h, [mediumTier, entry](VexaAdmobAdsManager&) {
      if (mediumTier)
        MediumbannerLowEcpm.remove(entry);
      else if (MediumBanner_Low_Ecpm)
        Logging::Log("Vexa >> Admob:mediumBanner:Closed");
    });
  });
}

void VexaAdmobAdsManager::mediumLoaded(bool mediumTier) {
  if (mediumTier) {
    if (!MediumBanner_Medium_Ecpm) return;
    mediumBannerStatus = AdsLoadingStatus::Loaded;
    Admob_LogHelper::LogSender(AdmobEvents::MediumBanner_Loaded_MediumEcpm);
    MediumbannerLowEcpm.remove({self(), &VexaAdmobAdsManager::LoadMediumBanner});
    isMediumBannerLoaded = true;
  } else {
    if (!MediumBanner_Low_Ecpm) return;
    mediumBannerStatus = AdsLoadingStatus::Loaded;
    Admob_LogHelper::LogSender(AdmobEvents::MediumBanner_Loaded_LowEcpm);
    isMediumBannerLoaded = true;
  }
}

void VexaAdmobAdsManager::mediumFailed(bool mediumTier) {
  if (mediumTier) {
    if (!MediumBanner_Medium_Ecpm) return;
    mediumBannerStatus = AdsLoadingStatus::NotLoaded;
    Admob_LogHelper::LogSender(AdmobEvents::MediumBanner_NoInventory_MediumEcpm);
    MediumBanner_Low_Ecpm = true;
    isMediumBannerLoaded = false;
    MediumbannerLowEcpm.invoke();
  } else {
    if (!MediumBanner_Low_Ecpm) return;
    mediumBannerStatus = AdsLoadingStatus::NotLoaded;
    Admob_LogHelper::LogSender(AdmobEvents::MediumBanner_NoInventory_LowEcpm);
    isMediumBannerLoaded = false;
  }
}

// The show event is sent even when the current tier has no banner yet; the other tier's banner
// and the small slots are left as they are.
void VexaAdmobAdsManager::ShowMediumBanner(BannerPosition pos) {
  if (!isAdmobInitialized) return;
  std::shared_ptr<BannerView> view;
  if (MediumBanner_Medium_Ecpm) {
    Admob_LogHelper::LogSender(AdmobEvents::MediumBanner_Show_MediumEcpm);
    view = MediumBannerMediumEcpm.load();
  } else if (MediumBanner_Low_Ecpm) {
    Admob_LogHelper::LogSender(AdmobEvents::MediumBanner_Show_LowEcpm);
    view = MediumBannerLowEcpm.load();
  }
  if (view) showBanner(*view, toAdPosition(pos), nullptr, 0, "Medium Banner Error: ");
}

// The low tier's line follows the medium tier's and the small slots' naming, so that a log reader
// can tell which tier was on screen.
void VexaAdmobAdsManager::HideMediumBannerEvent() {
  if (auto view = MediumBannerMediumEcpm.load()) {
    Logging::Log("Admob:mediumBanner:Hide_M_Ecpm");
    reportHideFailure(view->hide(), "medium banner, medium tier");
  }
  if (auto view = MediumBannerLowEcpm.load()) {
    Logging::Log("Admob:mediumBanner:Hide_L_Ecpm");
    reportHideFailure(view->hide(), "medium banner, low tier");
  }
}
