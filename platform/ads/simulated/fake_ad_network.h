// A scriptable fake of both ad networks, for tests. It records every call the game makes, in
// order, and lets a test fire any callback (load results, full-screen and banner events, fallback
// listener calls) with any adapter map, error, response text or completion state, from the main
// thread or from any other. Every fire* and fill*/fail* call runs the callback on the calling
// thread, outside the fake's locks, so callbacks may call the fake again.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/fallback_ad_network.h"
#include "platform/ads/primary_ad_network.h"

namespace rt {
class MainThreadQueue;
}

namespace rt::ads {

// Every call the game made on the fakes, as text such as "primary.loadInterstitial unit-1".
class FakeCallLog {
 public:
  void add(std::string entry);
  std::vector<std::string> entries() const;
  // Entries that begin with `prefix`.
  size_t count(std::string_view prefix) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

// The handler slots and event firing shared by the three fake full-screen kinds.
template <class Base>
class FakeFullScreen : public Base {
 public:
  FakeFullScreen(std::string kind, std::string unit, std::optional<std::string> response,
                 std::shared_ptr<FakeCallLog> log)
      : kind_(std::move(kind)),
        unit_(std::move(unit)),
        response_(std::move(response)),
        log_(std::move(log)) {}

  const std::string& unit() const { return unit_; }
  void setResponseInfo(std::optional<std::string> response) {
    std::lock_guard lock(mutex_);
    response_ = std::move(response);
  }
  std::optional<std::string> responseInfo() const override {
    std::lock_guard lock(mutex_);
    return response_;
  }
  // Event names in the order their handlers were attached ("paid", "impression", ...).
  std::vector<std::string> attachedHandlers() const {
    std::lock_guard lock(mutex_);
    return attached_;
  }
  int shows() const {
    std::lock_guard lock(mutex_);
    return shows_;
  }

  void onAdPaid(PaidHandler h) override { attach("paid", paid_, std::move(h)); }
  void onAdImpressionRecorded(EventHandler h) override {
    attach("impression", impression_, std::move(h));
  }
  void onAdClicked(EventHandler h) override { attach("clicked", clicked_, std::move(h)); }
  void onAdFullScreenContentOpened(EventHandler h) override {
    attach("opened", opened_, std::move(h));
  }
  void onAdFullScreenContentClosed(EventHandler h) override {
    attach("closed", closed_, std::move(h));
  }
  void onAdFullScreenContentFailed(ErrorHandler h) override {
    attach("failed", failed_, std::move(h));
  }

  // Each returns false when no handler is attached for that event.
  bool firePaid(const AdValue& value) { return fire(paid_, value); }
  bool fireImpression() { return fire(impression_); }
  bool fireClicked() { return fire(clicked_); }
  bool fireOpened() { return fire(opened_); }
  bool fireClosed() { return fire(closed_); }
  bool fireFailedToOpen(const std::optional<AdError>& error) { return fire(failed_, error); }

 protected:
  void noteShow() {
    {
      std::lock_guard lock(mutex_);
      ++shows_;
    }
    log_->add(kind_ + ".show " + unit_);
  }
  FakeCallLog& log() const { return *log_; }
  const std::string& kind() const { return kind_; }
  mutable std::mutex mutex_;

 private:
  template <class H>
  void attach(const char* event, H& slot, H handler) {
    std::lock_guard lock(mutex_);
    slot = std::move(handler);
    attached_.push_back(event);
  }
  template <class H, class... A>
  bool fire(const H& slot, const A&... args) {
    H copy;
    {
      std::lock_guard lock(mutex_);
      copy = slot;
    }
    if (!copy) return false;
    copy(args...);
    return true;
  }

  std::string kind_;
  std::string unit_;
  std::optional<std::string> response_;
  std::shared_ptr<FakeCallLog> log_;
  std::vector<std::string> attached_;
  int shows_ = 0;
  PaidHandler paid_;
  EventHandler impression_, clicked_, opened_, closed_;
  ErrorHandler failed_;
};

// Shows are recorded; by default an ad can be shown until it has been shown or destroyed.
class FakeInterstitialAd final : public FakeFullScreen<InterstitialAd> {
 public:
  using FakeFullScreen::FakeFullScreen;
  bool canShowAd() const override;
  void show() override;
  void destroy() override;
  void setCanShow(bool can);
  bool destroyed() const;

 private:
  bool canShow_ = true;
  bool destroyed_ = false;
};

class FakeRewardedAd final : public FakeFullScreen<RewardedAd> {
 public:
  using FakeFullScreen::FakeFullScreen;
  bool canShowAd() const override;
  void show(EarnedReward earned) override;
  void setCanShow(bool can);
  // Calls the earned-reward callback of the last show; false when never shown.
  bool fireEarnedReward(const Reward& reward);

 private:
  bool canShow_ = true;
  EarnedReward earned_;
};

class FakeRewardedInterstitialAd final : public FakeFullScreen<RewardedInterstitialAd> {
 public:
  using FakeFullScreen::FakeFullScreen;
  void show(EarnedReward earned) override;
  bool fireEarnedReward(const Reward& reward);

 private:
  EarnedReward earned_;
};

// Shows are recorded; the events are the test's to fire.
class FakeAppOpenAd final : public FakeFullScreen<AppOpenAd> {
 public:
  using FakeFullScreen::FakeFullScreen;
  void show() override { noteShow(); }
};

class FakeBannerView final : public BannerView {
 public:
  FakeBannerView(std::string unit, AdSize size, AdPosition position,
                 std::shared_ptr<FakeCallLog> log);

  const std::string& unit() const { return unit_; }
  AdSize size() const;
  AdPosition position() const;
  bool visible() const;
  int loadRequests() const;
  // Takes one load request that has not been answered yet; false when none is outstanding.
  bool takeLoadRequest();
  std::vector<std::string> attachedHandlers() const;
  void setResponseInfo(std::optional<std::string> response);
  // A later hide, show or set-position call fails with this description and changes nothing:
  // the first one after `succeedFirst` calls that go through.
  void failOperation(std::string description, int succeedFirst = 0);

  void loadAd(const AdRequest& request) override;
  BannerResult hide() override;
  BannerResult show() override;
  BannerResult setPosition(AdPosition position) override;
  std::optional<std::string> responseInfo() const override;
  void onBannerAdLoaded(EventHandler h) override;
  void onBannerAdLoadFailed(ErrorHandler h) override;
  void onAdPaid(PaidHandler h) override;
  void onAdImpressionRecorded(EventHandler h) override;
  void onAdClicked(EventHandler h) override;
  void onAdFullScreenContentOpened(EventHandler h) override;
  void onAdFullScreenContentClosed(EventHandler h) override;

  bool fireLoaded();
  bool fireLoadFailed(const std::optional<AdError>& error);
  bool firePaid(const AdValue& value);
  bool fireImpression();
  bool fireClicked();
  bool fireOpened();
  bool fireClosed();

 private:
  BannerResult operation(const char* what);
  // Calls a handler slot copied under the lock (a handler may set handlers); false when unset.
  template <class Handler, class... Args>
  bool fire(const Handler& slot, const Args&... args) const {
    Handler h;
    {
      std::lock_guard lock(mutex_);
      h = slot;
    }
    if (h) h(args...);
    return static_cast<bool>(h);
  }

  std::string unit_;
  AdSize size_;
  std::shared_ptr<FakeCallLog> log_;
  mutable std::mutex mutex_;
  AdPosition position_;
  bool visible_ = false;
  int loadRequests_ = 0;
  int answered_ = 0;
  std::optional<std::string> response_ = "fake-banner-response";
  std::optional<std::string> failure_;
  int succeedBeforeFailure_ = 0;
  std::vector<std::string> attached_;
  EventHandler loaded_, impression_, clicked_, opened_, closed_;
  ErrorHandler loadFailed_;
  PaidHandler paid_;
};

class FakePrimaryNetwork final : public PrimaryAdNetwork {
 public:
  FakePrimaryNetwork(MainThreadQueue& queue, std::shared_ptr<FakeCallLog> log);

  void initialize(InitializationComplete done) override;
  void loadInterstitial(const std::string& unitId, const AdRequest& request,
                        LoadResult<InterstitialAd> done) override;
  void loadRewarded(const std::string& unitId, const AdRequest& request,
                    LoadResult<RewardedAd> done) override;
  void loadRewardedInterstitial(const std::string& unitId, const AdRequest& request,
                                LoadResult<RewardedInterstitialAd> done) override;
  void loadAppOpen(const std::string& unitId, const AdRequest& request,
                   LoadResult<AppOpenAd> done) override;
  std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size,
                                           AdPosition position) override;
  void runOnMainThread(std::function<void()> action) override;

  // Calls the completion of the last initialize with `adapters`; false if initialize was never
  // called.
  bool completeInitialization(const AdapterStatusMap& adapters);

  // Units of the loads not answered yet, oldest first.
  std::vector<std::string> pendingInterstitialLoads() const;
  std::vector<std::string> pendingRewardedLoads() const;
  std::vector<std::string> pendingRewardedInterstitialLoads() const;
  std::vector<std::string> pendingAppOpenLoads() const;
  // Answer the oldest pending load of a kind: with a new ad (returned; null when nothing was
  // pending), or with an error (nullopt: neither ad nor error). fail* returns false when nothing
  // was pending.
  std::shared_ptr<FakeInterstitialAd> fillInterstitial(
      std::optional<std::string> response = "fake-response");
  bool failInterstitial(const std::optional<AdError>& error);
  std::shared_ptr<FakeRewardedAd> fillRewarded(
      std::optional<std::string> response = "fake-response");
  bool failRewarded(const std::optional<AdError>& error);
  std::shared_ptr<FakeRewardedInterstitialAd> fillRewardedInterstitial(
      std::optional<std::string> response = "fake-response");
  bool failRewardedInterstitial(const std::optional<AdError>& error);
  std::shared_ptr<FakeAppOpenAd> fillAppOpen(std::optional<std::string> response = "fake-response");
  bool failAppOpen(const std::optional<AdError>& error);

  // Everything made so far, in order.
  std::vector<std::shared_ptr<FakeInterstitialAd>> interstitials() const;
  std::vector<std::shared_ptr<FakeRewardedAd>> rewardedAds() const;
  std::vector<std::shared_ptr<FakeRewardedInterstitialAd>> rewardedInterstitials() const;
  std::vector<std::shared_ptr<FakeAppOpenAd>> appOpenAds() const;
  std::vector<std::shared_ptr<FakeBannerView>> banners() const;
  size_t queuedActions() const;

 private:
  template <class Ad>
  struct Pending {
    std::deque<std::pair<std::string, LoadResult<Ad>>> loads;
  };
  template <class Ad>
  std::optional<std::pair<std::string, LoadResult<Ad>>> take(Pending<Ad>& pending);
  template <class Ad>
  std::vector<std::string> unitsOf(const Pending<Ad>& pending) const;
  // Answers the oldest load of a kind with a new fake ad (kept in `made`), or with an error.
  template <class Fake, class Ad>
  std::shared_ptr<Fake> fillOldest(Pending<Ad>& pending, std::vector<std::shared_ptr<Fake>>& made,
                                   const char* kind, std::optional<std::string> response);
  template <class Ad>
  bool failOldest(Pending<Ad>& pending, const std::optional<AdError>& error);

  MainThreadQueue& queue_;
  std::shared_ptr<FakeCallLog> log_;
  mutable std::mutex mutex_;
  InitializationComplete init_;
  Pending<InterstitialAd> interstitialLoads_;
  Pending<RewardedAd> rewardedLoads_;
  Pending<RewardedInterstitialAd> rewardedInterstitialLoads_;
  Pending<AppOpenAd> appOpenLoads_;
  std::vector<std::shared_ptr<FakeInterstitialAd>> interstitials_;
  std::vector<std::shared_ptr<FakeRewardedAd>> rewarded_;
  std::vector<std::shared_ptr<FakeRewardedInterstitialAd>> rewardedInterstitials_;
  std::vector<std::shared_ptr<FakeAppOpenAd>> appOpenAds_;
  std::vector<std::shared_ptr<FakeBannerView>> banners_;
  size_t queued_ = 0;
};

struct FakeFallbackLoad {
  std::string placementId;
  FallbackLoadListener* listener = nullptr;  // null: a load nobody hears of
};

class FakeFallbackNetwork final : public FallbackAdNetwork {
 public:
  explicit FakeFallbackNetwork(std::shared_ptr<FakeCallLog> log);

  void initialize(const std::string& gameId, bool testMode,
                  FallbackInitListener* listener) override;
  void load(const std::string& placementId) override;
  void load(const std::string& placementId, FallbackLoadListener* listener) override;
  void show(const std::string& placementId, FallbackShowListener* listener) override;

  std::string gameId() const;
  bool testMode() const;
  // Every load and show so far, in order.
  std::vector<FakeFallbackLoad> loads() const;
  std::vector<std::string> shows() const;
  // The oldest load or show not taken yet (for tests that answer requests as they come).
  std::optional<FakeFallbackLoad> takeLoad();
  std::optional<std::string> takeShow();

  // Fire a callback on the listener the game last handed over for that role; false when it has
  // handed none.
  bool fireInitializationComplete();
  bool fireInitializationFailed(FallbackInitError error, const std::string& message);
  bool fireAdLoaded(const std::string& placementId);
  bool fireAdFailedToLoad(const std::string& placementId, FallbackLoadError error,
                          const std::string& message);
  bool fireShowFailure(const std::string& placementId, FallbackShowError error,
                       const std::string& message);
  bool fireShowStart(const std::string& placementId);
  bool fireShowClick(const std::string& placementId);
  bool fireShowComplete(const std::string& placementId, FallbackCompletionState state);

 private:
  FallbackLoadListener* lastLoadListener() const;
  FallbackShowListener* lastShowListener() const;

  std::shared_ptr<FakeCallLog> log_;
  mutable std::mutex mutex_;
  std::string gameId_;
  bool testMode_ = false;
  FallbackInitListener* initListener_ = nullptr;
  FallbackLoadListener* loadListener_ = nullptr;
  FallbackShowListener* showListener_ = nullptr;
  std::vector<FakeFallbackLoad> loads_;
  std::vector<std::string> shows_;
  std::deque<FakeFallbackLoad> pendingLoads_;
  std::deque<std::string> pendingShows_;
};

// Both fakes, installed as the networks in use for as long as this lives.
class FakeAdNetworks {
 public:
  // Queued main-thread actions go to `queue` (the engine's, normally).
  explicit FakeAdNetworks(MainThreadQueue& queue);
  ~FakeAdNetworks();
  FakeAdNetworks(const FakeAdNetworks&) = delete;
  FakeAdNetworks& operator=(const FakeAdNetworks&) = delete;

  std::shared_ptr<FakeCallLog> log;
  FakePrimaryNetwork primary;
  FakeFallbackNetwork fallback;
};

}  // namespace rt::ads
