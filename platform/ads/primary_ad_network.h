// The primary ad network, as the ad framework uses it: initialisation with the readiness of each
// mediation adapter, full-screen ads (interstitial, rewarded, rewarded interstitial, app-open),
// banner views, and the network's main-thread queue.
//
// Threads: every callback and handler may arrive on a thread of the network's own. Handlers are
// attached from any thread; attaching replaces the earlier handler of that event. A network calls
// nothing back once it has been destroyed or stopped, and it must be stopped before the objects
// whose callbacks it holds go away (the game stops its network before the engine).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rt::ads {

enum class AdapterState { NotReady, Ready };
// Adapter class name and readiness, in the network's own order.
using AdapterStatusMap = std::vector<std::pair<std::string, AdapterState>>;

struct AdError {
  int code = 0;
  std::string message;
  // The text form the framework logs, e.g. "code 3: No fill".
  std::string toString() const;
};

// What an ad earned: an integer amount in the network's unit, and an ISO currency code.
struct AdValue {
  int64_t amount = 0;
  std::string currencyCode;
};

struct Reward {
  double amount = 0;
  std::string type;
};

// The framework always sends an empty request: targeting is the network's business.
struct AdRequest {};

enum class AdSize {
  Banner,           // 320 x 50
  MediumRectangle,  // 300 x 250
};

// Screen anchor of a banner; the numbering is the one the game's banner settings use.
enum class AdPosition : int32_t {
  Top = 0,
  Bottom = 1,
  TopLeft = 2,
  TopRight = 3,
  BottomLeft = 4,
  BottomRight = 5,
  Center = 6,
};

// A banner operation the network could not carry out. Empty optional: done.
struct BannerFailure {
  std::string description;
};
using BannerResult = std::optional<BannerFailure>;

using PaidHandler = std::function<void(const AdValue&)>;
using EventHandler = std::function<void()>;
// The error is absent when the network gives none.
using ErrorHandler = std::function<void(const std::optional<AdError>&)>;
using EarnedReward = std::function<void(const Reward&)>;

// What the three full-screen kinds share: response information and the six events.
class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;
  // Absent when the network gives no response information.
  virtual std::optional<std::string> responseInfo() const = 0;
  virtual void onAdPaid(PaidHandler handler) = 0;
  virtual void onAdImpressionRecorded(EventHandler handler) = 0;
  virtual void onAdClicked(EventHandler handler) = 0;
  virtual void onAdFullScreenContentOpened(EventHandler handler) = 0;
  virtual void onAdFullScreenContentClosed(EventHandler handler) = 0;
  virtual void onAdFullScreenContentFailed(ErrorHandler handler) = 0;
};

class InterstitialAd : public FullScreenAd {
 public:
  virtual bool canShowAd() const = 0;
  virtual void show() = 0;
  // Frees the ad; it is not shown afterwards.
  virtual void destroy() = 0;
};

class RewardedAd : public FullScreenAd {
 public:
  virtual bool canShowAd() const = 0;
  // `earned` is called when the network decides the player has earned the reward.
  virtual void show(EarnedReward earned) = 0;
};

class RewardedInterstitialAd : public FullScreenAd {
 public:
  virtual void show(EarnedReward earned) = 0;
};

// Shown when the player comes back to the app. The network lets a loaded one go stale after a
// while; keeping track of its age is the caller's business.
class AppOpenAd : public FullScreenAd {
 public:
  virtual void show() = 0;
};

// A banner made for one unit, size and position. Making one does not show it.
class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void loadAd(const AdRequest& request) = 0;
  [[nodiscard]] virtual BannerResult hide() = 0;
  [[nodiscard]] virtual BannerResult show() = 0;
  [[nodiscard]] virtual BannerResult setPosition(AdPosition position) = 0;
  virtual std::optional<std::string> responseInfo() const = 0;
  virtual void onBannerAdLoaded(EventHandler handler) = 0;
  virtual void onBannerAdLoadFailed(ErrorHandler handler) = 0;
  virtual void onAdPaid(PaidHandler handler) = 0;
  virtual void onAdImpressionRecorded(EventHandler handler) = 0;
  virtual void onAdClicked(EventHandler handler) = 0;
  virtual void onAdFullScreenContentOpened(EventHandler handler) = 0;
  virtual void onAdFullScreenContentClosed(EventHandler handler) = 0;
};

// A load ends with an ad, or with an error; a network that gives neither is reporting bad data.
template <class Ad>
using LoadResult = std::function<void(std::shared_ptr<Ad> ad, const std::optional<AdError>& error)>;
using InitializationComplete = std::function<void(const AdapterStatusMap& adapters)>;

class PrimaryAdNetwork {
 public:
  virtual ~PrimaryAdNetwork() = default;
  virtual void initialize(InitializationComplete done) = 0;
  virtual void loadInterstitial(const std::string& unitId, const AdRequest& request,
                                LoadResult<InterstitialAd> done) = 0;
  virtual void loadRewarded(const std::string& unitId, const AdRequest& request,
                            LoadResult<RewardedAd> done) = 0;
  virtual void loadRewardedInterstitial(const std::string& unitId, const AdRequest& request,
                                        LoadResult<RewardedInterstitialAd> done) = 0;
  virtual void loadAppOpen(const std::string& unitId, const AdRequest& request,
                           LoadResult<AppOpenAd> done) = 0;
  virtual std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size,
                                                   AdPosition position) = 0;
  // The network's main-thread queue: `action` runs on the main thread during a later frame, in
  // the order queued. Safe from any thread.
  virtual void runOnMainThread(std::function<void()> action) = 0;
};

}  // namespace rt::ads
