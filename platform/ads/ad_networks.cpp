#include "platform/ads/ad_networks.h"

#include <atomic>

#include "platform/core/engine.h"

namespace rt::ads {
namespace {

// An empty BannerResult means the operation was done, so hide, show and setPosition report success
// although nothing is on screen. Handlers are discarded, so a load ends in neither the loaded nor
// the failed event.
class OfflineBanner final : public BannerView {
 public:
  void loadAd(const AdRequest&) override {}
  BannerResult hide() override { return {}; }
  BannerResult show() override { return {}; }
  BannerResult setPosition(AdPosition) override { return {}; }
  std::optional<std::string> responseInfo() const override { return {}; }
  void onBannerAdLoaded(EventHandler) override {}
  void onBannerAdLoadFailed(ErrorHandler) override {}
  void onAdPaid(PaidHandler) override {}
  void onAdImpressionRecorded(EventHandler) override {}
  void onAdClicked(EventHandler) override {}
  void onAdFullScreenContentOpened(EventHandler) override {}
  void onAdFullScreenContentClosed(EventHandler) override {}
};

// Completion callbacks are destroyed uncalled, so code that waits for a load result gets neither
// an ad nor an error from this network.
class OfflinePrimary final : public PrimaryAdNetwork {
 public:
  void initialize(InitializationComplete) override {}
  void loadInterstitial(const std::string&, const AdRequest&, LoadResult<InterstitialAd>) override {
  }
  void loadRewarded(const std::string&, const AdRequest&, LoadResult<RewardedAd>) override {}
  void loadRewardedInterstitial(const std::string&, const AdRequest&,
                                LoadResult<RewardedInterstitialAd>) override {}
  void loadAppOpen(const std::string&, const AdRequest&, LoadResult<AppOpenAd>) override {}
  std::shared_ptr<BannerView> createBanner(const std::string&, AdSize, AdPosition) override {
    // A real object instead of null, so the caller can attach handlers and call it like any other
    // banner.
    return std::make_shared<OfflineBanner>();
  }
  // Nothing of the offline network ever queues work; an action handed in by mistake still runs.
  void runOnMainThread(std::function<void()> action) override {
    // Before the engine exists, or after it is gone, there is no queue and the action is dropped.
    if (Engine::exists()) Engine::get().mainThreadQueue().push(std::move(action));
  }
};

class OfflineFallback final : public FallbackAdNetwork {
 public:
  void initialize(const std::string&, bool, FallbackInitListener*) override {}
  void load(const std::string&) override {}
  void load(const std::string&, FallbackLoadListener*) override {}
  void show(const std::string&, FallbackShowListener*) override {}
};

// Static objects, so the references handed out below do not depend on anything being installed.
// Having no members, they can be called from several threads at once.
OfflinePrimary gOfflinePrimary;
OfflineFallback gOfflineFallback;
std::atomic<PrimaryAdNetwork*> gPrimary{nullptr};
std::atomic<FallbackAdNetwork*> gFallback{nullptr};

}  // namespace

// Each pointer counts on its own: use(network, nullptr) installs a primary network and leaves the
// fallback offline.
void AdNetworks::use(PrimaryAdNetwork* primary, FallbackAdNetwork* fallback) {
  gPrimary.store(primary);
  gFallback.store(fallback);
}

PrimaryAdNetwork& AdNetworks::primary() {
  // Loaded once into a local so that the null test and the dereference see the same pointer, even
  // if another thread calls use in between.
  PrimaryAdNetwork* p = gPrimary.load();
  return p ? *p : gOfflinePrimary;
}

FallbackAdNetwork& AdNetworks::fallback() {
  FallbackAdNetwork* f = gFallback.load();
  return f ? *f : gOfflineFallback;
}

std::string AdError::toString() const {
  return "code " + std::to_string(code) + ": " + message;
}

// There is no default case, so compilers that check switches over enums can point out a new
// enumerator without a name. The return after the switch serves values outside the enum, such as a
// cast integer. The results are string literals, so callers may keep the pointer and must not free
// it.
const char* name(FallbackInitError error) {
  switch (error) {
    case FallbackInitError::InvalidGameId:
      return "InvalidGameId";
    case FallbackInitError::Internal:
      return "Internal";
  }
  return "Unknown";
}

const char* name(FallbackLoadError error) {
  switch (error) {
    case FallbackLoadError::NotInitialized:
      return "NotInitialized";
    case FallbackLoadError::InvalidPlacement:
      return "InvalidPlacement";
    case FallbackLoadError::NoFill:
      return "NoFill";
    case FallbackLoadError::Timeout:
      return "Timeout";
    case FallbackLoadError::Internal:
      return "Internal";
  }
  return "Unknown";
}

const char* name(FallbackShowError error) {
  switch (error) {
    case FallbackShowError::NotInitialized:
      return "NotInitialized";
    case FallbackShowError::NotReady:
      return "NotReady";
    case FallbackShowError::AlreadyShowing:
      return "AlreadyShowing";
    case FallbackShowError::NoConnection:
      return "NoConnection";
    case FallbackShowError::Internal:
      return "Internal";
  }
  return "Unknown";
}

const char* name(FallbackCompletionState state) {
  switch (state) {
    case FallbackCompletionState::Skipped:
      return "Skipped";
    case FallbackCompletionState::Completed:
      return "Completed";
    case FallbackCompletionState::Unknown:
      return "Unknown";
  }
  // Reads the same as the Unknown enumerator, so a log cannot tell an out-of-range value from it.
  return "Unknown";
}

}  // namespace rt::ads
