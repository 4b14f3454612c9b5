// Network threads fire random but valid callback sequences at the manager while the main thread
// runs frames and asks for shows and loads. Run under ThreadSanitizer in CI.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "ads_fixture.h"

namespace adtest {
namespace {

using rt::ads::AdError;
using rt::ads::FallbackCompletionState;
using M = VexaAdmobAdsManager;

// What the test knows about a rewarded request: how many grants the network's callbacks call
// for, and how many the game got.
struct Ledger {
  std::mutex mutex;
  std::map<int, int> expected;
  std::map<int, int> granted;  // main thread only
};

class AdsConcurrency : public AdsTest {
 protected:
  void SetUp() override { m = startedManager(); }

  // ---- Network side ----
  void networkThread(unsigned seed) {
    std::mt19937 rng(seed);
    while (!stop) {
      {
        std::unique_lock lock(gateMutex);
        gate.wait(lock, [&] { return !paused || stop; });
        ++busy;
      }
      networkTask(rng);
      {
        std::lock_guard lock(gateMutex);
        --busy;
        ++tasksSinceLook;
      }
      gate.notify_all();
      std::this_thread::yield();
    }
  }

  // The flags are checked between callbacks, not in the middle of one: the main thread holds the
  // network threads at the gate while it looks. Before each look it lets at least one network
  // task finish, so the network keeps pace with the frames however the threads are scheduled (on
  // two busy cores the frames would otherwise run far ahead). False when the network did not get
  // there by `deadline`, which only a hang reaches.
  template <class Check>
  bool whileNetworkWaits(Check check, std::chrono::steady_clock::time_point deadline) {
    {
      std::unique_lock lock(gateMutex);
      if (!gate.wait_until(lock, deadline, [&] { return tasksSinceLook > 0; })) return false;
      paused = true;
      if (!gate.wait_until(lock, deadline, [&] { return busy == 0; })) {
        paused = false;
        return false;
      }
      tasksSinceLook = 0;
    }
    check();
    {
      std::lock_guard lock(gateMutex);
      paused = false;
    }
    gate.notify_all();
    return true;
  }

  void networkTask(std::mt19937& rng) {
    {
      switch (rng() % 6) {
        case 0:
          answerPrimaryLoad(rng);
          break;
        case 1:
          answerBanner(rng);
          break;
        case 2:
        case 3:
          playFullScreenShows(rng);
          break;
        case 4:
          answerFallbackLoad(rng);
          break;
        case 5:
          playFallbackShow(rng);
          break;
      }
    }
  }

  std::optional<AdError> someError(std::mt19937& rng) {
    if (rng() % 3 == 0) return std::nullopt;  // neither ad nor error
    return AdError{3, "No fill"};
  }

  void answerPrimaryLoad(std::mt19937& rng) {
    const bool fill = rng() % 4 != 0;
    switch (rng() % 3) {
      case 0:
        fill ? void(fake.primary.fillInterstitial())
             : void(fake.primary.failInterstitial(someError(rng)));
        break;
      case 1:
        fill ? void(fake.primary.fillRewarded()) : void(fake.primary.failRewarded(someError(rng)));
        break;
      case 2:
        fill ? void(fake.primary.fillRewardedInterstitial())
             : void(fake.primary.failRewardedInterstitial(someError(rng)));
        break;
    }
  }

  void answerBanner(std::mt19937& rng) {
    auto banners = fake.primary.banners();
    if (banners.empty()) return;
    auto& b = banners[rng() % banners.size()];
    if (b->takeLoadRequest()) {
      rng() % 3 ? b->fireLoaded() : b->fireLoadFailed(someError(rng));
      return;
    }
    switch (rng() % 4) {
      case 0:
        b->fireImpression();
        break;
      case 1:
        b->firePaid({static_cast<int64_t>(rng() % 5000), "USD"});
        break;
      case 2:
        b->fireClicked();
        break;
      case 3:
        b->fireOpened();
        b->fireClosed();
        break;
    }
  }

  // Plays out, in one go, every full-screen show the game made that nobody has played yet.
  void playFullScreenShows(std::mt19937& rng) {
    for (auto& ad : fake.primary.interstitials())
      while (claim(ad.get(), ad->shows())) {
        if (rng() % 4 == 0) {
          ad->fireFailedToOpen(AdError{1, "could not open"});
          continue;
        }
        ad->fireOpened();
        ad->fireImpression();
        if (rng() % 2) ad->fireClicked();
        ad->fireClosed();
      }
    for (auto& ad : fake.primary.rewardedAds())
      while (claim(ad.get(), ad->shows())) {
        const bool opens = rng() % 4 != 0;
        if (opens) {
          ad->fireImpression();
          ad->fireOpened();
          ad->fireEarnedReward({10, "coins"});
          ad->fireClosed();
        } else {
          ad->fireFailedToOpen(std::nullopt);
        }
        finishRewarded(opens ? 1 : 0);
      }
    for (auto& ad : fake.primary.rewardedInterstitials())
      while (claim(ad.get(), ad->shows())) {
        const bool opens = rng() % 4 != 0;
        if (opens) {
          ad->fireOpened();
          ad->fireClosed();
        } else {
          ad->fireFailedToOpen(AdError{1, "busy"});
        }
        finishRewarded(opens ? 1 : 0);
      }
  }

  void answerFallbackLoad(std::mt19937& rng) {
    auto load = fake.fallback.takeLoad();
    if (!load) return;
    if (load->listener) {
      if (rng() % 3) {
        markFallbackLoaded(load->placementId, true);
        load->listener->onAdLoaded(load->placementId);
      } else {
        load->listener->onAdFailedToLoad(load->placementId, rt::ads::FallbackLoadError::NoFill,
                                         "none");
      }
    } else if (rng() % 3) {
      markFallbackLoaded(load->placementId, true);  // heard by nobody, but there to show
    }
    if (load->listener && load->placementId == "t-fb-rv") ++answeredRewardedFallbackLoads;
  }

  void playFallbackShow(std::mt19937& rng) {
    auto placement = fake.fallback.takeShow();
    if (!placement) return;
    struct Taken {
      std::atomic<size_t>& n;
      ~Taken() { ++n; }
    } taken{fallbackShowsPlayed};
    const bool rewarded = *placement == "t-fb-rv";
    if (!markFallbackLoaded(*placement, false)) {
      m->onShowFailure(*placement, rt::ads::FallbackShowError::NotReady, "nothing loaded");
      if (rewarded) finishRewarded(0);
      return;
    }
    m->onShowStart(*placement);
    if (rng() % 5 == 0) {
      m->onShowFailure(*placement, rt::ads::FallbackShowError::Internal, "player crashed");
      if (rewarded) finishRewarded(0);
      return;
    }
    const FallbackCompletionState states[] = {FallbackCompletionState::Completed,
                                              FallbackCompletionState::Skipped,
                                              FallbackCompletionState::Unknown};
    const auto state = states[rng() % 3];
    m->onShowComplete(*placement, state);
    if (rewarded) finishRewarded(state == FallbackCompletionState::Completed ? 1 : 0);
  }

  // True once for every show of `ad` beyond those already claimed.
  bool claim(const void* ad, int shows) {
    std::lock_guard lock(claimMutex);
    int& claimed = claimedShows[ad];
    if (claimed >= shows) return false;
    ++claimed;
    return true;
  }
  // Sets (or takes, when `loaded` is false) the "an ad is there" mark of a placement.
  bool markFallbackLoaded(const std::string& placement, bool loaded) {
    std::lock_guard lock(claimMutex);
    bool was = fallbackLoaded[placement];
    fallbackLoaded[placement] = loaded;
    return was;
  }
  void finishRewarded(int grants) {
    {
      std::lock_guard lock(ledger.mutex);
      ledger.expected[activeRequest] += grants;
    }
    sessionDone = true;
  }

  // ---- Game side ----
  int rewardedShowsSoFar() const {
    int n = 0;
    for (auto& ad : fake.primary.rewardedAds()) n += ad->shows();
    for (auto& ad : fake.primary.rewardedInterstitials()) n += ad->shows();
    for (auto& p : fake.fallback.shows()) n += p == "t-fb-rv";
    return n;
  }
  size_t listenedRewardedFallbackLoads() const {
    size_t n = 0;
    for (auto& l : fake.fallback.loads()) n += l.listener && l.placementId == "t-fb-rv";
    return n;
  }

  void gameFrame(std::mt19937& rng) {
    switch (rng() % 8) {
      case 0:
        m->LoadInterstitialAd();
        break;
      case 1:
        // As with rewarded ads, a player sees one interstitial at a time.
        if (fallbackShowsPlayed.load() == fake.fallback.shows().size()) m->ShowInterstitialAd();
        break;
      case 2:
        m->LoadRewardedVideo();
        m->LoadRewardedInterstitial();
        break;
      case 3:
        rng() % 2 ? m->Show_SmallBanner1() : m->Show_SmallBanner2();
        break;
      case 4:
        m->ShowMediumBanner(static_cast<BannerPosition>(rng() % 7));
        break;
      case 5:
        m->HideMediumBannerEvent();
        m->Hide_SmallBanner2Event();
        break;
      default:
        maybeShowRewarded();
        break;
    }
  }

  // One rewarded request at a time, as a player can watch only one ad at a time; and none while
  // the fallback reload that a completed fallback video starts is unanswered, so that the slot
  // cannot change network under a show (that race is the network's to settle, not the test's).
  void maybeShowRewarded() {
    if (sessionOpen || answeredRewardedFallbackLoads.load() != listenedRewardedFallbackLoads())
      return;
    const int request = ++requests;
    activeRequest = request;
    sessionDone = false;  // before the show: the network may play it out at once
    const int before = rewardedShowsSoFar();
    m->ShowRewardedAdsBoth([this, request] { ++ledger.granted[request]; });
    sessionOpen = rewardedShowsSoFar() > before;
  }

  M* m = nullptr;
  std::atomic<bool> stop{false};
  std::mutex gateMutex;
  std::condition_variable gate;
  bool paused = false;     // guarded by gateMutex
  int busy = 0;            // network threads inside a task; guarded by gateMutex
  int tasksSinceLook = 0;  // guarded by gateMutex
  std::mutex claimMutex;
  std::map<const void*, int> claimedShows;
  std::map<std::string, bool> fallbackLoaded;
  std::atomic<size_t> answeredRewardedFallbackLoads{0};
  std::atomic<size_t> fallbackShowsPlayed{0};
  Ledger ledger;
  std::atomic<int> activeRequest{0};
  std::atomic<bool> sessionDone{false};
  bool sessionOpen = false;  // main thread
  int requests = 0;
};

bool exactlyOne(bool a, bool b) {
  return a != b;
}

TEST_F(AdsConcurrency, RandomCallbackSequencesFromManyThreadsKeepEveryInvariant) {
  rt::Log::setStderr(false);
  std::vector<std::thread> network;
  for (unsigned t = 0; t < 4; ++t) network.emplace_back([this, t] { networkThread(100 + t); });

  std::mt19937 rng(7);
  int badFrames = 0;
  int rewardedSessions = 0;
  // At least 3000 frames, and on until the run has covered enough shows. The network's pace is
  // tied to the frames (see whileNetworkWaits), so this is the same amount of work on any machine;
  // the wall-clock limit is there for a hang only.
  auto covered = [&] {
    return rewardedSessions >= 40 && fake.fallback.shows().size() >= 10 &&
           M::Int_Vantor.added() > 5u;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int frameNo = 0;
  bool inTime = true;
  for (; inTime && (frameNo < 3000 || !covered()); ++frameNo) {
    gameFrame(rng);
    frame();
    if (sessionOpen && sessionDone) {
      frame();  // the grant, if any, is queued work of the frame after the callback
      sessionOpen = false;
      ++rewardedSessions;
    }
    inTime = whileNetworkWaits(
        [&] {
          if (!exactlyOne(M::Interstitial_HighEcpm, M::VantorAds) ||
              !exactlyOne(M::FirstBanner_Medium_Ecpm, M::FirstBanner_Low_Ecpm) ||
              !exactlyOne(M::SecondBanner_Medium_Ecpm, M::SecondBanner_Low_Ecpm) ||
              !exactlyOne(M::MediumBanner_Medium_Ecpm, M::MediumBanner_Low_Ecpm) ||
              !exactlyOne(M::RewardVideo_High_Ecpm, M::VantorRewarded))
            ++badFrames;
        },
        deadline);
    inTime = inTime && std::chrono::steady_clock::now() < deadline;
  }
  {
    std::lock_guard lock(gateMutex);
    stop = true;
  }
  gate.notify_all();
  for (auto& t : network) t.join();
  frame(2);

  EXPECT_EQ(badFrames, 0);
  auto balanced = [](const auto& list) { return list.size() == list.added() - list.removed(); };
  EXPECT_TRUE(balanced(M::Int_Vantor));
  EXPECT_TRUE(balanced(M::First_Small_Banner_Low_Ecpm));
  EXPECT_TRUE(balanced(M::Second_Small_banner_Low_Ecpm));
  EXPECT_TRUE(balanced(M::MediumbannerLowEcpm));
  EXPECT_TRUE(balanced(M::RewardVideo_Vantor));

  std::lock_guard lock(ledger.mutex);
  int grants = 0;
  for (int request = 1; request <= requests; ++request) {
    EXPECT_EQ(ledger.granted[request], ledger.expected[request]) << "request " << request;
    grants += ledger.granted[request];
  }
  // The run must have exercised what it claims to.
  EXPECT_TRUE(inTime) << "still not covered after 60 s and " << frameNo
                      << " frames: a session or the network hangs";
  EXPECT_TRUE(covered()) << rewardedSessions << " rewarded sessions, "
                         << fake.fallback.shows().size() << " fallback shows, "
                         << M::Int_Vantor.added() << " fallback interstitials";
  EXPECT_GT(grants, 10);
  EXPECT_GT(M::Int_Vantor.added(), 5u);
  RecordProperty("rewarded_sessions", rewardedSessions);
  RecordProperty("grants", grants);
  RecordProperty("frames", frameNo);
}

}  // namespace
}  // namespace adtest
