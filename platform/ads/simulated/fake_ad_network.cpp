/*
 * Stores what the game asks of the two ad networks and leaves the answers to the caller. A primary
 * load is logged and queued by kind; a later fill or fail call takes the oldest entry and runs its
 * callback with a new ad or an error. Ads and banners keep the handlers attached to them, and a
 * fire call copies one under the mutex and runs it after unlocking. Both networks, their ads and
 * banners write to one log, which gives a single order across them. The mutexes are not recursive,
 * so a method that locks one must not be called while it is held.
 */
#include "platform/ads/simulated/fake_ad_network.h"

#include "platform/ads/ad_networks.h"
#include "platform/core/main_thread_queue.h"

namespace rt::ads {
namespace {

// Any size other than Banner is logged as medium-rectangle, so a further enum value would need its
// own case here.
const char* sizeName(AdSize size) {
  return size == AdSize::Banner ? "banner" : "medium-rectangle";
}

// Log entries carry the position as its enum number, so reordering the enum changes the logged
// text.
std::string positionText(AdPosition position) {
  return std::to_string(static_cast<int>(position));
}

}  // namespace

// ---- FakeCallLog ----

void FakeCallLog::add(std::string entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(std::move(entry));
}

std::vector<std::string> FakeCallLog::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

// Matching is plain text, so a prefix can catch more than one call: "fallback.load" also counts
// "fallback.loadWithListener" entries, while "fallback.load " with the trailing space does not. In
// the same way a prefix ending in "unit-1" also counts "unit-10". An empty prefix counts every
// entry.
size_t FakeCallLog::count(std::string_view prefix) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const auto& e : entries_)
    if (std::string_view(e).starts_with(prefix)) ++n;
  return n;
}

void FakeCallLog::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

// ---- Full-screen ads ----

bool FakeInterstitialAd::canShowAd() const {
  std::lock_guard lock(mutex_);
  // Destruction wins over the flag: setCanShow(true) makes a shown ad showable again, but not a
  // destroyed one.
  return canShow_ && !destroyed_;
}

void FakeInterstitialAd::show() {
  // Must come before the lock, since noteShow locks the same mutex. The show is recorded whatever
  // canShowAd would say, so a show on an unavailable ad can be seen in the log and in shows().
  noteShow();
  std::lock_guard lock(mutex_);
  canShow_ = false;
}

void FakeInterstitialAd::destroy() {
  // Written on each call, so destroying the ad twice leaves two entries.
  log().add(kind() + ".destroy " + unit());
  std::lock_guard lock(mutex_);
  destroyed_ = true;
}

void FakeInterstitialAd::setCanShow(bool can) {
  std::lock_guard lock(mutex_);
  canShow_ = can;
}

bool FakeInterstitialAd::destroyed() const {
  std::lock_guard lock(mutex_);
  return destroyed_;
}

bool FakeRewardedAd::canShowAd() const {
  std::lock_guard lock(mutex_);
  return canShow_;
}

// Keeps the callback rather than calling it; the reward is given only when fireEarnedReward runs.
// A second show replaces the callback of the first.
void FakeRewardedAd::show(EarnedReward earned) {
  noteShow();
  std::lock_guard lock(mutex_);
  canShow_ = false;
  earned_ = std::move(earned);
}

void FakeRewardedAd::setCanShow(bool can) {
  std::lock_guard lock(mutex_);
  canShow_ = can;
}

// Also returns false when the last show passed an empty callback. The callback stays stored, so
// calling this twice after one show delivers two rewards.
bool FakeRewardedAd::fireEarnedReward(const Reward& reward) {
  EarnedReward copy;
  {
    std::lock_guard lock(mutex_);
    // Copied so that the call below runs unlocked: a callback that asks canShowAd or shows the ad
    // again would otherwise block on this mutex.
    copy = earned_;
  }
  if (!copy) return false;
  copy(reward);
  return true;
}

// This kind has no can-show flag, so a show only records itself and replaces the stored callback.
void FakeRewardedInterstitialAd::show(EarnedReward earned) {
  noteShow();
  std::lock_guard lock(mutex_);
  earned_ = std::move(earned);
}

bool FakeRewardedInterstitialAd::fireEarnedReward(const Reward& reward) {
  EarnedReward copy;
  {
    std::lock_guard lock(mutex_);
    copy = earned_;
  }
  if (!copy) return false;
  copy(reward);
  return true;
}

// ---- Banner views ----

FakeBannerView::FakeBannerView(std::string unit, AdSize size, AdPosition position,
                               std::shared_ptr<FakeCallLog> log)
    : unit_(std::move(unit)), size_(size), log_(std::move(log)), position_(position) {}

AdSize FakeBannerView::size() const {
  // Needs no lock, because the size is set in the constructor and not changed afterwards.
  return size_;
}

AdPosition FakeBannerView::position() const {
  std::lock_guard lock(mutex_);
  return position_;
}

bool FakeBannerView::visible() const {
  std::lock_guard lock(mutex_);
  return visible_;
}

int FakeBannerView::loadRequests() const {
  std::lock_guard lock(mutex_);
  return loadRequests_;
}

// Compares two running totals instead of keeping a queue. After two loadAd calls, loadRequests_ is
// 2 and answered_ goes 0, 1, 2, so two calls return true and the third returns false. It fires no
// handler; the caller follows up with fireLoaded or fireLoadFailed, and those do not change the
// totals.
bool FakeBannerView::takeLoadRequest() {
  std::lock_guard lock(mutex_);
  if (answered_ >= loadRequests_) return false;
  ++answered_;
  return true;
}

std::vector<std::string> FakeBannerView::attachedHandlers() const {
  std::lock_guard lock(mutex_);
  return attached_;
}

void FakeBannerView::setResponseInfo(std::optional<std::string> response) {
  std::lock_guard lock(mutex_);
  response_ = std::move(response);
}

// Arms a single failure; arming again before it is used replaces both the text and the count.
void FakeBannerView::failOperation(std::string description, int succeedFirst) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(description);
  succeedBeforeFailure_ = succeedFirst;
}

// Only counts the request, whose contents are ignored. Neither the visibility nor a handler is
// touched.
void FakeBannerView::loadAd(const AdRequest&) {
  log_->add("banner.loadAd " + unit_);
  std::lock_guard lock(mutex_);
  ++loadRequests_;
}

// Common first step of hide, show and setPosition: logs the call, then decides whether it fails.
// An empty result means success. With failOperation("x", 2), the first two calls lower the count
// to 1 and 0 and go through, the third returns "x", and the fourth succeeds again. The three
// methods share the count, so a hide followed by a show uses up two.
BannerResult FakeBannerView::operation(const char* what) {
  // Logged before the outcome is known, so failed calls appear in the log too.
  log_->add(std::string("banner.") + what + " " + unit_);
  std::lock_guard lock(mutex_);
  if (!failure_) return {};
  if (succeedBeforeFailure_ > 0) {
    --succeedBeforeFailure_;
    return {};
  }
  BannerFailure failure{std::move(*failure_)};
  // Moving the text out leaves the optional engaged; without the reset, every later operation
  // would fail as well.
  failure_.reset();
  return failure;
}

BannerResult FakeBannerView::hide() {
  // Runs before the lock because operation takes the same mutex. Returning here leaves visible_ as
  // it was.
  if (auto failure = operation("hide")) return failure;
  std::lock_guard lock(mutex_);
  visible_ = false;
  return {};
}

BannerResult FakeBannerView::show() {
  if (auto failure = operation("show")) return failure;
  std::lock_guard lock(mutex_);
  visible_ = true;
  return {};
}

BannerResult FakeBannerView::setPosition(AdPosition position) {
  if (auto failure = operation("setPosition")) return failure;
  std::lock_guard lock(mutex_);
  position_ = position;
  return {};
}

std::optional<std::string> FakeBannerView::responseInfo() const {
  std::lock_guard lock(mutex_);
  return response_;
}

// Generates one attach method per event. A new handler replaces the old one, but the event name is
// appended each time, so attaching twice lists it twice in attachedHandlers. An empty handler is
// listed as well, though firing that event then returns false.
#define RT_FAKE_BANNER_HANDLER(Method, Event, Slot, Type) \
  void FakeBannerView::Method(Type h) {                   \
    std::lock_guard lock(mutex_);                         \
    Slot = std::move(h);                                  \
    attached_.push_back(Event);                           \
  }
RT_FAKE_BANNER_HANDLER(onBannerAdLoaded, "loaded", loaded_, EventHandler)
RT_FAKE_BANNER_HANDLER(onBannerAdLoadFailed, "loadFailed", loadFailed_, ErrorHandler)
RT_FAKE_BANNER_HANDLER(onAdPaid, "paid", paid_, PaidHandler)
RT_FAKE_BANNER_HANDLER(onAdImpressionRecorded, "impression", impression_, EventHandler)
RT_FAKE_BANNER_HANDLER(onAdClicked, "clicked", clicked_, EventHandler)
RT_FAKE_BANNER_HANDLER(onAdFullScreenContentOpened, "opened", opened_, EventHandler)
RT_FAKE_BANNER_HANDLER(onAdFullScreenContentClosed, "closed", closed_, EventHandler)
#undef RT_FAKE_BANNER_HANDLER

bool FakeBannerView::fireLoaded() {
  // The slot is passed by reference and read inside fire, under the lock. Firing changes no banner
  // state: loaded does not make the view visible, for example.
  return fire(loaded_);
}
bool FakeBannerView::fireLoadFailed(const std::optional<AdError>& error) {
  // The error is handed on as it is, including nullopt.
  return fire(loadFailed_, error);
}
bool FakeBannerView::firePaid(const AdValue& value) {
  return fire(paid_, value);
}
bool FakeBannerView::fireImpression() {
  return fire(impression_);
}
bool FakeBannerView::fireClicked() {
  return fire(clicked_);
}
bool FakeBannerView::fireOpened() {
  return fire(opened_);
}
bool FakeBannerView::fireClosed() {
  return fire(closed_);
}

// ---- Primary network ----

FakePrimaryNetwork::FakePrimaryNetwork(MainThreadQueue& queue, std::shared_ptr<FakeCallLog> log)
    : queue_(queue), log_(std::move(log)) {}

// Completion waits for completeInitialization. A second initialize replaces the callback of the
// first, which is then not called.
void FakePrimaryNetwork::initialize(InitializationComplete done) {
  log_->add("primary.initialize");
  std::lock_guard lock(mutex_);
  init_ = std::move(done);
}

void FakePrimaryNetwork::loadInterstitial(const std::string& unitId, const AdRequest&,
                                          LoadResult<InterstitialAd> done) {
  log_->add("primary.loadInterstitial " + unitId);
  std::lock_guard lock(mutex_);
  // Each call adds an entry, even for a unit that is already waiting, so two loads of one unit
  // need two answers.
  interstitialLoads_.loads.emplace_back(unitId, std::move(done));
}

void FakePrimaryNetwork::loadRewarded(const std::string& unitId, const AdRequest&,
                                      LoadResult<RewardedAd> done) {
  log_->add("primary.loadRewarded " + unitId);
  std::lock_guard lock(mutex_);
  // Each kind has its own queue, so answering a rewarded load leaves waiting interstitial loads
  // alone.
  rewardedLoads_.loads.emplace_back(unitId, std::move(done));
}

void FakePrimaryNetwork::loadRewardedInterstitial(const std::string& unitId, const AdRequest&,
                                                  LoadResult<RewardedInterstitialAd> done) {
  log_->add("primary.loadRewardedInterstitial " + unitId);
  std::lock_guard lock(mutex_);
  rewardedInterstitialLoads_.loads.emplace_back(unitId, std::move(done));
}

void FakePrimaryNetwork::loadAppOpen(const std::string& unitId, const AdRequest&,
                                     LoadResult<AppOpenAd> done) {
  log_->add("primary.loadAppOpen " + unitId);
  std::lock_guard lock(mutex_);
  appOpenLoads_.loads.emplace_back(unitId, std::move(done));
}

std::shared_ptr<BannerView> FakePrimaryNetwork::createBanner(const std::string& unitId, AdSize size,
                                                             AdPosition position) {
  log_->add("primary.createBanner " + unitId + " " + sizeName(size) + " " + positionText(position));
  // The view gets the network's own log, so its entries follow the createBanner entry in the same
  // list.
  auto view = std::make_shared<FakeBannerView>(unitId, size, position, log_);
  std::lock_guard lock(mutex_);
  // The network keeps a reference too, so a banner stays reachable through banners() after the
  // game lets go of it.
  banners_.push_back(view);
  return view;
}

void FakePrimaryNetwork::runOnMainThread(std::function<void()> action) {
  {
    std::lock_guard lock(mutex_);
    // Counts every action ever handed over and does not go down when one runs. It is raised before
    // the push, so an action in the queue has already been counted.
    ++queued_;
  }
  // Pushed after unlocking, so the queue is not entered with this mutex held.
  queue_.push(std::move(action));
}

bool FakePrimaryNetwork::completeInitialization(const AdapterStatusMap& adapters) {
  InitializationComplete done;
  {
    std::lock_guard lock(mutex_);
    // Copied rather than moved out, so initialization can be completed again, for instance with
    // another adapter map.
    done = init_;
  }
  if (!done) return false;
  done(adapters);
  return true;
}

// Removes the oldest load before its callback runs. A callback that starts another load of the
// same kind therefore queues a fresh entry, and its own load no longer shows as pending.
template <class Ad>
std::optional<std::pair<std::string, LoadResult<Ad>>> FakePrimaryNetwork::take(
    Pending<Ad>& pending) {
  std::lock_guard lock(mutex_);
  if (pending.loads.empty()) return std::nullopt;
  // Moved out first, because pop_front destroys the element.
  auto front = std::move(pending.loads.front());
  pending.loads.pop_front();
  return front;
}

template <class Ad>
std::vector<std::string> FakePrimaryNetwork::unitsOf(const Pending<Ad>& pending) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> units;
  for (const auto& [unit, done] : pending.loads) units.push_back(unit);
  return units;
}

std::vector<std::string> FakePrimaryNetwork::pendingInterstitialLoads() const {
  return unitsOf(interstitialLoads_);
}
std::vector<std::string> FakePrimaryNetwork::pendingRewardedLoads() const {
  return unitsOf(rewardedLoads_);
}
std::vector<std::string> FakePrimaryNetwork::pendingRewardedInterstitialLoads() const {
  return unitsOf(rewardedInterstitialLoads_);
}
std::vector<std::string> FakePrimaryNetwork::pendingAppOpenLoads() const {
  return unitsOf(appOpenLoads_);
}

// Answers one load in three steps: take it, record the new ad, run the callback. With unit-1 and
// unit-2 waiting, the ad is made for unit-1 and only unit-2 stays pending. take and the recording
// lock separately, so no lock is held when the callback runs.
template <class Fake, class Ad>
std::shared_ptr<Fake> FakePrimaryNetwork::fillOldest(Pending<Ad>& pending,
                                                     std::vector<std::shared_ptr<Fake>>& made,
                                                     const char* kind,
                                                     std::optional<std::string> response) {
  auto load = take(pending);
  if (!load) return nullptr;
  // The kind text becomes the start of the ad's log entries, as in "interstitial.show unit-1".
  auto ad = std::make_shared<Fake>(kind, load->first, std::move(response), log_);
  {
    std::lock_guard lock(mutex_);
    // Recorded before the callback, so code running inside it already finds the ad in the list of
    // ads made.
    made.push_back(ad);
  }
  // Runs on the caller's thread and finishes before this returns, so handlers the callback
  // attaches at once can be fired on the returned ad.
  load->second(ad, std::nullopt);
  return ad;
}

// The load is used up by the failure; a retry has to be queued as a new load.
template <class Ad>
bool FakePrimaryNetwork::failOldest(Pending<Ad>& pending, const std::optional<AdError>& error) {
  auto load = take(pending);
  if (!load) return false;
  load->second(nullptr, error);
  return true;
}

std::shared_ptr<FakeInterstitialAd> FakePrimaryNetwork::fillInterstitial(
    std::optional<std::string> response) {
  // A response of nullopt gives an ad without response info, and the load still succeeds.
  return fillOldest(interstitialLoads_, interstitials_, "interstitial", std::move(response));
}
bool FakePrimaryNetwork::failInterstitial(const std::optional<AdError>& error) {
  return failOldest(interstitialLoads_, error);
}

std::shared_ptr<FakeRewardedAd> FakePrimaryNetwork::fillRewarded(
    std::optional<std::string> response) {
  return fillOldest(rewardedLoads_, rewarded_, "rewarded", std::move(response));
}
bool FakePrimaryNetwork::failRewarded(const std::optional<AdError>& error) {
  return failOldest(rewardedLoads_, error);
}

std::shared_ptr<FakeRewardedInterstitialAd> FakePrimaryNetwork::fillRewardedInterstitial(
    std::optional<std::string> response) {
  return fillOldest(rewardedInterstitialLoads_, rewardedInterstitials_, "rewardedInterstitial",
                    std::move(response));
}
bool FakePrimaryNetwork::failRewardedInterstitial(const std::optional<AdError>& error) {
  return failOldest(rewardedInterstitialLoads_, error);
}

std::shared_ptr<FakeAppOpenAd> FakePrimaryNetwork::fillAppOpen(
    std::optional<std::string> response) {
  return fillOldest(appOpenLoads_, appOpenAds_, "appOpen", std::move(response));
}
bool FakePrimaryNetwork::failAppOpen(const std::optional<AdError>& error) {
  return failOldest(appOpenLoads_, error);
}

std::vector<std::shared_ptr<FakeInterstitialAd>> FakePrimaryNetwork::interstitials() const {
  // The list is copied but the ads in it are shared, so firing events on them reaches the handlers
  // the game attached. Destroyed ads stay in the list.
  std::lock_guard lock(mutex_);
  return interstitials_;
}
std::vector<std::shared_ptr<FakeRewardedAd>> FakePrimaryNetwork::rewardedAds() const {
  std::lock_guard lock(mutex_);
  return rewarded_;
}
std::vector<std::shared_ptr<FakeRewardedInterstitialAd>> FakePrimaryNetwork::rewardedInterstitials()
    const {
  std::lock_guard lock(mutex_);
  return rewardedInterstitials_;
}
std::vector<std::shared_ptr<FakeAppOpenAd>> FakePrimaryNetwork::appOpenAds() const {
  std::lock_guard lock(mutex_);
  return appOpenAds_;
}
std::vector<std::shared_ptr<FakeBannerView>> FakePrimaryNetwork::banners() const {
  std::lock_guard lock(mutex_);
  return banners_;
}
size_t FakePrimaryNetwork::queuedActions() const {
  std::lock_guard lock(mutex_);
  return queued_;
}

// ---- Fallback network ----

FakeFallbackNetwork::FakeFallbackNetwork(std::shared_ptr<FakeCallLog> log) : log_(std::move(log)) {}

void FakeFallbackNetwork::initialize(const std::string& gameId, bool testMode,
                                     FallbackInitListener* listener) {
  log_->add("fallback.initialize " + gameId + (testMode ? " test" : " live"));
  std::lock_guard lock(mutex_);
  gameId_ = gameId;
  testMode_ = testMode;
  // Stored even when null, so a later initialize without a listener clears the earlier one. The
  // pointer is not owned and must stay valid for as long as the fire methods may use it.
  initListener_ = listener;
}

// Kept with a null listener and without touching loadListener_, so fireAdLoaded still goes to the
// listener of an earlier load, if there was one.
void FakeFallbackNetwork::load(const std::string& placementId) {
  log_->add("fallback.load " + placementId);
  std::lock_guard lock(mutex_);
  loads_.push_back({placementId, nullptr});
  pendingLoads_.push_back({placementId, nullptr});
}

void FakeFallbackNetwork::load(const std::string& placementId, FallbackLoadListener* listener) {
  log_->add("fallback.loadWithListener " + placementId);
  std::lock_guard lock(mutex_);
  loads_.push_back({placementId, listener});
  // Goes into both the full history and the queue that takeLoad drains, so taking a load does not
  // shorten loads().
  pendingLoads_.push_back({placementId, listener});
  // One listener is remembered for all placements. After loads of "a" with one listener and "b"
  // with another, fireAdLoaded("a") calls the second; the listener of a particular load comes from
  // takeLoad.
  if (listener) loadListener_ = listener;
}

void FakeFallbackNetwork::show(const std::string& placementId, FallbackShowListener* listener) {
  log_->add("fallback.show " + placementId);
  std::lock_guard lock(mutex_);
  shows_.push_back(placementId);
  pendingShows_.push_back(placementId);
  // A null listener leaves the previous one in place, unlike in initialize.
  if (listener) showListener_ = listener;
}

std::string FakeFallbackNetwork::gameId() const {
  std::lock_guard lock(mutex_);
  return gameId_;
}

bool FakeFallbackNetwork::testMode() const {
  std::lock_guard lock(mutex_);
  return testMode_;
}

std::vector<FakeFallbackLoad> FakeFallbackNetwork::loads() const {
  std::lock_guard lock(mutex_);
  return loads_;
}

std::vector<std::string> FakeFallbackNetwork::shows() const {
  std::lock_guard lock(mutex_);
  return shows_;
}

// Only hands the request over; the caller picks the outcome and calls the listener, which may be
// null.
std::optional<FakeFallbackLoad> FakeFallbackNetwork::takeLoad() {
  std::lock_guard lock(mutex_);
  if (pendingLoads_.empty()) return std::nullopt;
  auto front = pendingLoads_.front();
  pendingLoads_.pop_front();
  return front;
}

std::optional<std::string> FakeFallbackNetwork::takeShow() {
  std::lock_guard lock(mutex_);
  if (pendingShows_.empty()) return std::nullopt;
  auto front = pendingShows_.front();
  pendingShows_.pop_front();
  return front;
}

// Gives back the bare pointer after unlocking, so the fire methods call the listener with no lock
// held and it may load or show again.
FallbackLoadListener* FakeFallbackNetwork::lastLoadListener() const {
  std::lock_guard lock(mutex_);
  return loadListener_;
}

FallbackShowListener* FakeFallbackNetwork::lastShowListener() const {
  std::lock_guard lock(mutex_);
  return showListener_;
}

bool FakeFallbackNetwork::fireInitializationComplete() {
  FallbackInitListener* l;
  {
    std::lock_guard lock(mutex_);
    l = initListener_;
  }
  if (l) l->onInitializationComplete();
  return l != nullptr;
}

bool FakeFallbackNetwork::fireInitializationFailed(FallbackInitError error,
                                                   const std::string& message) {
  FallbackInitListener* l;
  {
    std::lock_guard lock(mutex_);
    l = initListener_;
  }
  if (l) l->onInitializationFailed(error, message);
  return l != nullptr;
}

// The placement is passed on without checking it against the recorded loads, and the pending queue
// does not change.
bool FakeFallbackNetwork::fireAdLoaded(const std::string& placementId) {
  auto* l = lastLoadListener();
  if (l) l->onAdLoaded(placementId);
  return l != nullptr;
}

bool FakeFallbackNetwork::fireAdFailedToLoad(const std::string& placementId,
                                             FallbackLoadError error, const std::string& message) {
  auto* l = lastLoadListener();
  if (l) l->onAdFailedToLoad(placementId, error, message);
  return l != nullptr;
}

bool FakeFallbackNetwork::fireShowFailure(const std::string& placementId, FallbackShowError error,
                                          const std::string& message) {
  auto* l = lastShowListener();
  if (l) l->onShowFailure(placementId, error, message);
  return l != nullptr;
}

// The show events are independent: no order is enforced, and none of them removes an entry from
// the pending shows.
bool FakeFallbackNetwork::fireShowStart(const std::string& placementId) {
  auto* l = lastShowListener();
  if (l) l->onShowStart(placementId);
  return l != nullptr;
}

bool FakeFallbackNetwork::fireShowClick(const std::string& placementId) {
  auto* l = lastShowListener();
  if (l) l->onShowClick(placementId);
  return l != nullptr;
}

bool FakeFallbackNetwork::fireShowComplete(const std::string& placementId,
                                           FallbackCompletionState state) {
  auto* l = lastShowListener();
  if (l) l->onShowComplete(placementId, state);
  return l != nullptr;
}

// ---- Both ----

FakeAdNetworks::FakeAdNetworks(MainThreadQueue& queue)
    : log(std::make_shared<FakeCallLog>()), primary(queue, log), fallback(log) {
  // Installed once both members are built. The log is declared before them in the class and so is
  // built first, which they rely on because each copies its pointer.
  AdNetworks::use(&primary, &fallback);
}

FakeAdNetworks::~FakeAdNetworks() {
  // Runs before the members are destroyed, so the registered pointers are replaced with null while
  // the fakes still exist. No previously installed pair is remembered here, so none is put back.
  AdNetworks::use(nullptr, nullptr);
}

}  // namespace rt::ads
