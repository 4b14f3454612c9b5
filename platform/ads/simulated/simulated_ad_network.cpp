/*
 * Simulates two ad networks over one shared core, which holds the timed callbacks, the random
 * generator and the record of what is on screen. A load or show locks the core, makes its random
 * draw at once and schedules the answer; the answer later runs without the lock, so a handler may
 * call back into the network. Both networks compete for the single full-screen slot, whichever of
 * them loaded the ad. advanceTo() drives the callbacks, and screen() copies the resulting state
 * for drawing. The fallback network must finish initialising before it accepts a load.
 */
#include "platform/ads/simulated/simulated_ad_network.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/main_thread_queue.h"
#include "platform/core/timed_worker.h"

namespace rt::ads {

// Returns a reference into the settings, so it is valid only while they live and stay unchanged;
// the core keeps its copy const for that reason.
const SimulatedUnit& SimulatedAdSettings::unit(const std::string& id) const {
  auto it = units.find(id);
  return it == units.end() ? defaults : it->second;
}

// ---------------------------------------------------------------------------------------------
// The core: clock, timed callbacks, the network's thread and what is on screen. Ads and banners
// share it, so they stay safe to call (and simply go quiet) after the network has stopped.
// ---------------------------------------------------------------------------------------------
struct SimulatedAdNetwork::Core : TimedWorker {
  // What ends the ad on screen: its closing callbacks, told how long it was up.
  using EndShow = std::function<void(double secondsShown)>;
  struct Showing {
    uint64_t id;
    FullScreenPlaceholder placeholder;
    EndShow end;
  };
  // Shared between a banner view, which owns it, and the core, which only watches it. The banner
  // is drawn when both visible and loaded are true, in whichever order they became so.
  struct BannerState {
    std::string unit;
    AdSize size;
    AdPosition position;
    bool test;
    bool visible = false;
    bool loaded = false;
  };

  Core(SimulatedAdSettings s, MainThreadQueue& q)
      : TimedWorker("simulated ad network"), settings(std::move(s)), mainQueue(q) {
    // Reads the seed from the member, because `s` has already been moved from.
    rng.seed(settings.seed);
  }

  // Const after construction, so it may be read without the mutex, as responseInfo() and timing()
  // do.
  const SimulatedAdSettings settings;
  MainThreadQueue& mainQueue;

  // One generator serves every unit of both networks, so an added, dropped or reordered draw
  // changes the outcomes that follow it, even for other units.
  std::mt19937 rng;
  std::optional<Showing> showing;
  uint64_t nextShowId = 0;
  // Weak, so the list does not keep a banner on screen once its view is gone; screen() skips
  // expired entries.
  std::vector<std::weak_ptr<BannerState>> banners;
  bool fallbackReady = false;
  bool fallbackTestMode = false;
  // Placements with an ad ready to show. Being a set, it holds one ad per placement: two loads of
  // the same placement still allow one show.
  std::set<std::string> fallbackLoaded;

  // All of these expect `mutex` held.
  bool roll(double chance) { return std::uniform_real_distribution<double>(0, 1)(rng) < chance; }

  // Puts a full-screen ad up; its end runs when the player closes it or the time runs out.
  uint64_t presentLocked(FullScreenPlaceholder placeholder, EndShow end) {
    // Overwrites the 0 that callers pass for this field; close() subtracts it from the clock to
    // get the time on screen.
    placeholder.shownAt = now;
    const uint64_t id = ++nextShowId;
    showing = Showing{id, std::move(placeholder), std::move(end)};
    // The timer carries the show's id. If ad 1 is closed early and ad 2 is up when ad 1's timer
    // fires, close(1) finds id 2 and does nothing.
    if (settings.fullScreenSeconds > 0)
      scheduleLocked(settings.fullScreenSeconds, [this, id] { close(id); });
    return id;
  }
  // Takes the mutex itself, so call it without the lock held.
  bool stillShowing(uint64_t id) const {
    std::lock_guard lock(mutex);
    return showing && showing->id == id;
  }
  // Takes the ad off screen under the lock, then runs its ending after release, because the ending
  // locks again to copy its handler. The slot is already empty by then, so a closing handler can
  // show the next ad. An ad shown at 10 and closed at 12.5 reports 2.5 seconds.
  void close(uint64_t id) {
    EndShow end;
    double shownFor = 0;
    {
      std::lock_guard lock(mutex);
      if (!showing || showing->id != id) return;
      end = std::move(showing->end);
      shownFor = now - showing->placeholder.shownAt;
      showing.reset();
    }
    if (end) end(shownFor);
  }

  void stop() {
    stopWorker();
    // Declared before the lock so that it is destroyed after the unlock: whatever the dropped
    // ending captured is released outside the mutex. The ending is not run, so no closing callback
    // is delivered.
    std::optional<Showing> dropped;
    std::lock_guard lock(mutex);
    // Its captures may hold the core: released here, so nothing is left in a cycle.
    dropped.swap(showing);
  }
};

namespace {

using Core = SimulatedAdNetwork::Core;

// Handler slots, guarded by the core's lock; fired outside it.
template <class H>
H copyHandler(const Core& core, const H& slot) {
  // The caller runs a copy, so replacing the slot meanwhile does not disturb a handler that is
  // already running.
  std::lock_guard lock(core.mutex);
  return slot;
}

// ---- Full-screen ads ----

template <class Base>
class SimFullScreen : public Base, public std::enable_shared_from_this<SimFullScreen<Base>> {
 public:
  SimFullScreen(std::shared_ptr<Core> core, PlaceholderKind kind, std::string unit)
      : core_(std::move(core)), kind_(kind), unit_(std::move(unit)) {}

  std::optional<std::string> responseInfo() const override {
    return "simulated " + unit_ + (core_->settings.unit(unit_).test ? " (test)" : "");
  }
  void onAdPaid(PaidHandler h) override { set(paid_, std::move(h)); }
  void onAdImpressionRecorded(EventHandler h) override { set(impression_, std::move(h)); }
  void onAdClicked(EventHandler h) override { set(clicked_, std::move(h)); }
  void onAdFullScreenContentOpened(EventHandler h) override { set(opened_, std::move(h)); }
  void onAdFullScreenContentClosed(EventHandler h) override { set(closed_, std::move(h)); }
  void onAdFullScreenContentFailed(ErrorHandler h) override { set(failed_, std::move(h)); }

 protected:
  // Covers only this ad's own state. A true answer can still end in a failed show, when another ad
  // is on screen or the simulated failure is drawn.
  bool canShowLocked() const { return !shown_ && !destroyed_; }

  // The order of the checks decides what a refusal costs. An ad refused because another is on
  // screen keeps its one showing, while a simulated failure uses it up, since shown_ is set before
  // the draw. The callbacks capture `self`, so the ad outlives the game's own pointer until they
  // are done.
  void present(EarnedReward earned) {
    auto self = this->shared_from_this();
    std::lock_guard lock(core_->mutex);
    const SimulatedUnit& unit = core_->settings.unit(unit_);
    if (core_->showing) return failLocked({1, "another ad is on screen"});
    if (destroyed_) return failLocked({2, "the ad was destroyed"});
    if (shown_) return failLocked({3, "the ad has already been shown"});
    shown_ = true;
    if (core_->roll(unit.showFailure)) return failLocked({4, "simulated show failure"});
    const uint64_t id = core_->presentLocked({kind_, unit_, unit.test, 0}, [self](double) {
      if (auto h = copyHandler(*self->core_, self->closed_)) h();
    });
    // Zero delay still goes through the queue: the handlers must not run here, where the lock is
    // held and copyHandler() would take it again.
    core_->scheduleLocked(0, [self] {
      if (auto h = copyHandler(*self->core_, self->opened_)) h();
      if (auto h = copyHandler(*self->core_, self->impression_)) h();
      if (auto h = copyHandler(*self->core_, self->paid_)) h(self->core_->settings.paid);
    });
    // The reward depends on this same show still being up after rewardSeconds. With 3 seconds, an
    // ad closed at 2 earns nothing and one still up at 3 earns it. Ads without a reward pass an
    // empty handler and get no timer.
    if (earned)
      core_->scheduleLocked(core_->settings.rewardSeconds, [self, id, earned] {
        if (self->core_->stillShowing(id)) earned(Reward{1, "reward"});
      });
  }

  std::shared_ptr<Core> core_;
  bool shown_ = false;      // guarded by the core's lock
  bool destroyed_ = false;  // guarded by the core's lock

 private:
  // Locks because the network's thread may be copying the slot at the same moment.
  template <class H>
  void set(H& slot, H h) {
    std::lock_guard lock(core_->mutex);
    slot = std::move(h);
  }
  // Queues the error instead of reporting it inside show(). The handler is looked up on delivery,
  // so one registered just after show() still receives it.
  void failLocked(AdError error) {
    auto self = this->shared_from_this();
    core_->scheduleLocked(0, [self, error] {
      if (auto h = copyHandler(*self->core_, self->failed_)) h(error);
    });
  }

  PlaceholderKind kind_;
  std::string unit_;
  PaidHandler paid_;
  EventHandler impression_, clicked_, opened_, closed_;
  ErrorHandler failed_;
};

// destroy() only bars later shows; an ad already on screen stays until it is closed.
class SimInterstitial final : public SimFullScreen<InterstitialAd> {
 public:
  using SimFullScreen::SimFullScreen;
  bool canShowAd() const override {
    std::lock_guard lock(core_->mutex);
    return canShowLocked();
  }
  void show() override { present(nullptr); }
  void destroy() override {
    std::lock_guard lock(core_->mutex);
    destroyed_ = true;
  }
};

class SimRewarded final : public SimFullScreen<RewardedAd> {
 public:
  using SimFullScreen::SimFullScreen;
  bool canShowAd() const override {
    std::lock_guard lock(core_->mutex);
    return canShowLocked();
  }
  void show(EarnedReward earned) override { present(std::move(earned)); }
};

class SimRewardedInterstitial final : public SimFullScreen<RewardedInterstitialAd> {
 public:
  using SimFullScreen::SimFullScreen;
  void show(EarnedReward earned) override { present(std::move(earned)); }
};

// An app-open ad can be shown once, like the others; a second show fails to open.
class SimAppOpen final : public SimFullScreen<AppOpenAd> {
 public:
  using SimFullScreen::SimFullScreen;
  void show() override { present(nullptr); }
};

// ---- Banners ----

class SimBanner final : public BannerView, public std::enable_shared_from_this<SimBanner> {
 public:
  SimBanner(std::shared_ptr<Core> core, std::shared_ptr<Core::BannerState> state)
      : core_(std::move(core)), state_(std::move(state)) {}

  // The fill is drawn at the request and only the answer waits for the latency, so results follow
  // the order of requests, not of answers.
  void loadAd(const AdRequest&) override {
    auto self = shared_from_this();
    std::lock_guard lock(core_->mutex);
    const SimulatedUnit& unit = core_->settings.unit(state_->unit);
    const bool filled = core_->roll(unit.fill);
    core_->scheduleLocked(unit.latency, [self, filled] { self->answerLoad(filled); });
  }
  // Leaves the loaded state alone, so a later show() can bring the banner back without another
  // load.
  BannerResult hide() override {
    std::lock_guard lock(core_->mutex);
    state_->visible = false;
    return {};
  }
  // A simulated failure returns before anything changes, so a visible banner stays visible. The
  // impression needs both a fill and a show: here it follows a show that comes after the load, and
  // answerLoad() covers the opposite order. impressed_ limits it to one per view, however often
  // the banner is hidden, shown or reloaded.
  BannerResult show() override {
    auto self = shared_from_this();
    std::lock_guard lock(core_->mutex);
    if (core_->roll(core_->settings.unit(state_->unit).showFailure))
      return BannerFailure{"simulated banner failure for " + state_->unit};
    state_->visible = true;
    if (state_->loaded && !impressed_) {
      impressed_ = true;
      core_->scheduleLocked(0, [self] { self->impression(); });
    }
    return {};
  }
  BannerResult setPosition(AdPosition position) override {
    std::lock_guard lock(core_->mutex);
    state_->position = position;
    return {};
  }
  std::optional<std::string> responseInfo() const override { return "simulated " + state_->unit; }
  void onBannerAdLoaded(EventHandler h) override { set(loaded_, std::move(h)); }
  void onBannerAdLoadFailed(ErrorHandler h) override { set(loadFailed_, std::move(h)); }
  void onAdPaid(PaidHandler h) override { set(paid_, std::move(h)); }
  void onAdImpressionRecorded(EventHandler h) override { set(impression_, std::move(h)); }
  void onAdClicked(EventHandler h) override { set(clicked_, std::move(h)); }
  void onAdFullScreenContentOpened(EventHandler h) override { set(opened_, std::move(h)); }
  void onAdFullScreenContentClosed(EventHandler h) override { set(closed_, std::move(h)); }

 private:
  template <class H>
  void set(H& slot, H h) {
    std::lock_guard lock(core_->mutex);
    slot = std::move(h);
  }
  // Runs as a scheduled callback, without the lock. No fill leaves the state untouched, so a
  // banner filled by an earlier load stays drawn.
  void answerLoad(bool filled) {
    if (!filled) {
      if (auto h = copyHandler(*core_, loadFailed_)) h(AdError{3, "No fill"});
      return;
    }
    bool showNow = false;
    {
      std::lock_guard lock(core_->mutex);
      state_->loaded = true;
      // Tested and marked under one lock, so a show() on another thread cannot report the same
      // impression again.
      showNow = state_->visible && !impressed_;
      if (showNow) impressed_ = true;
    }
    if (auto h = copyHandler(*core_, loaded_)) h();
    if (showNow) impression();
  }
  void impression() {
    if (auto h = copyHandler(*core_, impression_)) h();
    if (auto h = copyHandler(*core_, paid_)) h(core_->settings.paid);
  }

  std::shared_ptr<Core> core_;
  std::shared_ptr<Core::BannerState> state_;
  bool impressed_ = false;  // guarded by the core's lock
  EventHandler loaded_, impression_, clicked_, opened_, closed_;
  ErrorHandler loadFailed_;
  PaidHandler paid_;
};

// ---- The two networks ----

class SimPrimary final : public PrimaryAdNetwork {
 public:
  explicit SimPrimary(std::shared_ptr<Core> core) : core_(std::move(core)) {}

  void initialize(InitializationComplete done) override {
    std::lock_guard lock(core_->mutex);
    core_->scheduleLocked(core_->settings.initSeconds, [core = core_.get(), done] {
      if (done) done(core->settings.adapters);
    });
  }
  void loadInterstitial(const std::string& unitId, const AdRequest&,
                        LoadResult<InterstitialAd> done) override {
    load<SimInterstitial>(PlaceholderKind::Interstitial, unitId, std::move(done));
  }
  void loadRewarded(const std::string& unitId, const AdRequest&,
                    LoadResult<RewardedAd> done) override {
    load<SimRewarded>(PlaceholderKind::Rewarded, unitId, std::move(done));
  }
  void loadRewardedInterstitial(const std::string& unitId, const AdRequest&,
                                LoadResult<RewardedInterstitialAd> done) override {
    load<SimRewardedInterstitial>(PlaceholderKind::RewardedInterstitial, unitId, std::move(done));
  }
  void loadAppOpen(const std::string& unitId, const AdRequest&,
                   LoadResult<AppOpenAd> done) override {
    load<SimAppOpen>(PlaceholderKind::AppOpen, unitId, std::move(done));
  }
  // The view owns the state and the core gets a weak reference. Nothing is drawn yet, since
  // visible and loaded both start false. Dropping the view takes the banner off screen once its
  // pending callbacks have let go of it.
  std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size,
                                           AdPosition position) override {
    auto state = std::make_shared<Core::BannerState>(
        Core::BannerState{unitId, size, position, core_->settings.unit(unitId).test});
    std::lock_guard lock(core_->mutex);
    core_->banners.push_back(state);
    return std::make_shared<SimBanner>(core_, state);
  }
  void runOnMainThread(std::function<void()> action) override {
    core_->mainQueue.push(std::move(action));
  }

 private:
  // Shared by the four ad formats; the ad object is created only when a filled answer is
  // delivered. The callback holds the core through a shared_ptr because the new ad keeps it. An
  // empty `done` drops the answer, but the draw has been made all the same.
  template <class Ad, class Done>
  void load(PlaceholderKind kind, const std::string& unitId, Done done) {
    std::lock_guard lock(core_->mutex);
    const SimulatedUnit& unit = core_->settings.unit(unitId);
    const bool filled = core_->roll(unit.fill);
    core_->scheduleLocked(unit.latency, [core = core_, kind, unitId, filled, done] {
      if (!done) return;
      if (filled)
        done(std::make_shared<Ad>(core, kind, unitId), std::nullopt);
      else
        done(nullptr, AdError{3, "No fill"});
    });
  }
  std::shared_ptr<Core> core_;
};

// Has no ad objects: its state lives in the core, keyed by placement. Listeners are raw pointers
// and are not owned, so each must outlive the callbacks still pending for it.
class SimFallback final : public FallbackAdNetwork {
 public:
  explicit SimFallback(std::shared_ptr<Core> core) : core_(std::move(core)) {}

  void initialize(const std::string& gameId, bool testMode,
                  FallbackInitListener* listener) override {
    std::lock_guard lock(core_->mutex);
    core_->fallbackTestMode = testMode;
    const bool valid = !gameId.empty();
    core_->scheduleLocked(core_->settings.initSeconds, [core = core_.get(), listener, valid] {
      if (valid) {
        {
          // Not nested in the outer lock, which was released long before this callback runs. The
          // flag is set before the listener is told, so the listener can start a load straight
          // away.
          std::lock_guard inner(core->mutex);
          core->fallbackReady = true;
        }
        if (listener) listener->onInitializationComplete();
      } else if (listener) {
        listener->onInitializationFailed(FallbackInitError::InvalidGameId, "the game id is empty");
      }
    });
  }
  void load(const std::string& placementId) override { load(placementId, nullptr); }
  void load(const std::string& placementId, FallbackLoadListener* listener) override {
    std::lock_guard lock(core_->mutex);
    if (!core_->fallbackReady) {
      core_->scheduleLocked(0, [listener, placementId] {
        if (listener)
          listener->onAdFailedToLoad(placementId, FallbackLoadError::NotInitialized,
                                     "the network has not finished initialising");
      });
      return;
    }
    const SimulatedUnit& unit = core_->settings.unit(placementId);
    const bool filled = core_->roll(unit.fill);
    core_->scheduleLocked(unit.latency, [core = core_.get(), listener, placementId, filled] {
      if (filled) {
        {
          std::lock_guard inner(core->mutex);
          core->fallbackLoaded.insert(placementId);
        }
        if (listener) listener->onAdLoaded(placementId);
      } else if (listener) {
        listener->onAdFailedToLoad(placementId, FallbackLoadError::NoFill,
                                   "no ad for this placement");
      }
    });
  }
  // Refusals before the erase leave the loaded ad in place, so it can be shown later; the
  // simulated failure comes after it and costs the ad. `fail` may keep bare message pointers in
  // the queue because they are string literals.
  void show(const std::string& placementId, FallbackShowListener* listener) override {
    std::lock_guard lock(core_->mutex);
    auto fail = [&](FallbackShowError error, const char* message) {
      core_->scheduleLocked(0, [listener, placementId, error, message] {
        if (listener) listener->onShowFailure(placementId, error, message);
      });
    };
    const SimulatedUnit& unit = core_->settings.unit(placementId);
    if (!core_->fallbackReady)
      return fail(FallbackShowError::NotInitialized, "the network has not finished initialising");
    if (core_->showing) return fail(FallbackShowError::AlreadyShowing, "an ad is on screen");
    if (!core_->fallbackLoaded.erase(placementId))
      return fail(FallbackShowError::NotReady, "no ad has loaded for this placement");
    if (core_->roll(unit.showFailure))
      return fail(FallbackShowError::Internal, "simulated show failure");
    const double rewardAfter = core_->settings.rewardSeconds;
    core_->presentLocked(
        {PlaceholderKind::FallbackPlacement, placementId, unit.test || core_->fallbackTestMode, 0},
        [listener, placementId, rewardAfter](double shownFor) {
          // The small slack absorbs rounding in the clock subtraction: with 3 seconds required,
          // 2.9999999999 still counts as completed, while 2 is skipped.
          if (listener)
            listener->onShowComplete(placementId, shownFor + 1e-9 >= rewardAfter
                                                      ? FallbackCompletionState::Completed
                                                      : FallbackCompletionState::Skipped);
        });
    core_->scheduleLocked(0, [listener, placementId] {
      if (listener) listener->onShowStart(placementId);
    });
  }

 private:
  std::shared_ptr<Core> core_;
};

std::atomic<SimulatedAdNetwork*> gCurrent{nullptr};

}  // namespace

// The core is declared first in the class and so is built first; both networks copy the pointer to
// it.
SimulatedAdNetwork::SimulatedAdNetwork(SimulatedAdSettings settings, MainThreadQueue& mainQueue)
    : core_(std::make_shared<Core>(std::move(settings), mainQueue)),
      primary_(std::make_unique<SimPrimary>(core_)),
      fallback_(std::make_unique<SimFallback>(core_)) {}

// Clears the current pointer only if it is still this network, so a successor already installed is
// kept. Ads and banners the game still holds keep the core alive after this.
SimulatedAdNetwork::~SimulatedAdNetwork() {
  if (gCurrent.load() == this) gCurrent.store(nullptr);
  core_->stop();
}

PrimaryAdNetwork& SimulatedAdNetwork::primary() {
  return *primary_;
}

FallbackAdNetwork& SimulatedAdNetwork::fallback() {
  return *fallback_;
}

void SimulatedAdNetwork::advanceTo(double realSeconds) {
  core_->advanceTo(realSeconds);
}

AdScreen SimulatedAdNetwork::screen() const {
  std::lock_guard lock(core_->mutex);
  AdScreen out;
  if (core_->showing) out.fullScreen = core_->showing->placeholder;
  for (const auto& weak : core_->banners)
    if (auto b = weak.lock(); b && b->visible && b->loaded)
      out.banners.push_back({b->unit, b->size, b->position, b->test});
  return out;
}

// Only queues the close, so screen() still reports the ad until that runs. A second call before
// then also returns true, but its close finds the id gone and does nothing.
bool SimulatedAdNetwork::closeFullScreen() {
  std::lock_guard lock(core_->mutex);
  if (!core_->showing) return false;
  const uint64_t id = core_->showing->id;
  Core* core = core_.get();
  core_->scheduleLocked(0, [core, id] { core->close(id); });
  return true;
}

SimulatedAdNetwork* SimulatedAdNetwork::current() {
  return gCurrent.load();
}

// Sets both pointers together so that the game and the presenter see the same network; null clears
// both.
void SimulatedAdNetwork::setCurrent(SimulatedAdNetwork* network) {
  gCurrent.store(network);
  AdPresenter::setCurrent(network);
}

AdTiming SimulatedAdNetwork::timing() const {
  return {core_->settings.rewardSeconds, core_->settings.fullScreenSeconds};
}

}  // namespace rt::ads
