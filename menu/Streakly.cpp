/*
 * Works out which day can be claimed by comparing the stored claim with the tracked time plus a
 * tester's offset. InitializeTimer() sets the clock, loads the offset and only then runs
 * CheckRewards(), which needs both. The store is the authority: CheckRewards() rebuilds lastReward
 * and availableReward from it, and ClaimPrize() writes to it and checks again. Coming back from a
 * pause also leads to a new check.
 */
#include "menu/Streakly.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "data/PrefKeys.h"
#include "platform/store/prefs.h"

void Streakly::start() {
  // Without this, a second copy on its way out would raise its own onInitialize.
  if (isDuplicate()) return;
  InitializeTimer();
}

void Streakly::onAppPause(bool paused) {
  // The base sets `now` from the device clock on resume, so it has to run first; otherwise the
  // check would measure from the time before the pause.
  StreaklyCore::onAppPause(paused);
  CheckRewards();
}

void Streakly::InitializeTimer() {
  InitializeDate();
  // By now the clock is set, but the offset and the rewards are left as they were.
  if (isErrorConnect) {
    onInitialize.invoke(true, errorMessage);
    return;
  }
  LoadDebugTime();
  CheckRewards();
  onInitialize.invoke(false, "");
}

void Streakly::LoadDebugTime() {
  // More hours than the calendar's ten thousand years, checked before they become ticks.
  constexpr int64_t kMostHours = int64_t{24} * 366 * 10'000;
  // The clamp comes before the conversion to a time span, which a huge stored value could
  // overflow.
  const int stored = rt::Prefs::getInt(PrefKeys::DebugTime, 0);
  const rt::TimeSpan offset =
      std::chrono::hours{std::clamp<int64_t>(stored, -kMostHours, kMostHours)};
  // Tests the stored number, since the clamped one would always pass. Widening it first keeps
  // abs() valid for the lowest int, which has no positive counterpart.
  if (std::abs(int64_t{stored}) > kMostHours || !(now + offset).representable()) {
    rt::Log::error("Streakly on \"" + gameObject().path() + "\": \"DebugTime\" of " +
                   std::to_string(stored) + " hours leaves the calendar; using no offset");
    debugTime = rt::TimeSpan::zero();
    return;
  }
  debugTime = offset;
}

int Streakly::storedLastReward() const {
  const int stored = rt::Prefs::getInt(PrefKeys::LastReward);
  // 0 is valid and means no day claimed yet; a 7-day calendar accepts 0 to 7.
  if (stored >= 0 && stored <= static_cast<int>(rewards.size())) return stored;
  // A calendar made shorter since the claim, say: the streak starts again.
  rt::Log::error("Streakly on \"" + gameObject().path() + "\": \"LastReward\" " +
                 std::to_string(stored) + " is not a day of the " + std::to_string(rewards.size()) +
                 "-day calendar; starting again at day 1");
  return 0;
}

void Streakly::CheckRewards() {
  const std::string stored = rt::Prefs::getString(PrefKeys::LastRewardTime);
  lastReward = storedLastReward();
  if (stored.empty()) {
    availableReward = 1;
    return;
  }
  auto parsed = rt::parseRoundTrip(stored);
  if (!parsed) {
    rt::Log::error("Streakly on \"" + gameObject().path() + "\": \"LastRewardTime\" \"" + stored +
                   "\" is not a claim time; treating the calendar as never claimed");
    lastRewardTime = rt::DateTime::minValue();
    lastReward = 0;
    availableReward = 1;
    return;
  }
  lastRewardTime = *parsed;
  const rt::TimeSpan since = effectiveTime() - lastRewardTime;
  rt::Log::debug(" Last claim was " +
                 std::to_string(std::chrono::duration_cast<std::chrono::hours>(since).count()) +
                 " hours ago.");
  // A clock set back counts like one moved on, so changing the date either way opens the next
  // day rather than locking the calendar.
  const int64_t days = (since < rt::TimeSpan::zero() ? -since : since) / kDay;
  // The division drops part days: 23 hours gives 0 and nothing is due, 24 up to just under 48
  // gives 1 and the streak goes on, and 48 gives 2, which resets it.
  if (days == 0) {
    availableReward = 0;
  } else if (days == 1) {
    // In a 7-day calendar, day 3 leads to day 4, while day 7 wraps to day 1.
    if (lastReward == static_cast<int>(rewards.size())) {
      availableReward = 1;
      lastReward = 0;
    } else {
      availableReward = lastReward + 1;
      rt::Log::debug(" Player can claim prize " + std::to_string(availableReward));
    }
  } else {
    availableReward = 1;
    lastReward = 0;
    rt::Log::debug(" Prize reset ");
  }
}

void Streakly::ClaimPrize() {
  if (availableReward >= 1) {
    // A day without an entry is logged by GetReward() and nothing is stored, so an empty calendar
    // never records a claim.
    if (const Reward* entry = GetReward(availableReward)) {
      // Subscribers run before the writes below, so during the call the store still holds the
      // previous claim.
      onClaimPrize.invoke(availableReward);
      rt::Log::debug(" Reward [" + entry->toString() + "] Claimed!");
      rt::Prefs::setInt(PrefKeys::LastReward, availableReward);
      rt::Prefs::setString(PrefKeys::LastRewardTime, rt::formatRoundTrip(effectiveTime()));
      // The claim time just stored includes debugTime, so the offset is kept with it; otherwise a
      // restart would compare a shifted claim with an unshifted clock. Part hours are cut off.
      rt::Prefs::setInt(
          PrefKeys::DebugTime,
          static_cast<int>(std::chrono::duration_cast<std::chrono::hours>(debugTime).count()));
    }
  } else {
    rt::Log::error("Error! The player is trying to claim the same reward twice.");
  }
  // After a claim this finds no time gone by and sets availableReward to 0, which sends a second
  // call to the error above.
  CheckRewards();
}

const Reward* Streakly::GetReward(int day) const {
  // Days count from 1, so day 7 of 7 is index 6, while 0 and 8 are refused.
  if (day >= 1 && day <= static_cast<int>(rewards.size()))
    return &rewards[static_cast<size_t>(day - 1)];
  rt::Log::error("Streakly on \"" + gameObject().path() + "\": no day " + std::to_string(day) +
                 " in a calendar of " + std::to_string(rewards.size()) + " days");
  return nullptr;
}

rt::TimeSpan Streakly::GetTimeDifference() const {
  // 10 hours after a claim this gives 14 hours; after 30 it gives minus 6.
  return (lastRewardTime + kDay) - effectiveTime();
}

void Streakly::Reset() {
  // Only the store is cleared. availableReward and lastReward keep their values until the next
  // CheckRewards(), and debugTime until LoadDebugTime().
  rt::Prefs::deleteKey(PrefKeys::LastReward);
  rt::Prefs::deleteKey(PrefKeys::LastRewardTime);
  rt::Prefs::deleteKey(PrefKeys::DebugTime);
}

// StreaklyCore<Streakly> has no table of its own (a template has no one name); its fields are
// listed here, under the names the calendar's scenes use.
RT_REFLECT(Streakly, rt::Component) {
  t.field("isSingleton", &Streakly::isSingleton);
  t.field("errorMessage", &Streakly::errorMessage);
  t.field("isErrorConnect", &Streakly::isErrorConnect);
  t.field("now", &Streakly::now);
  t.field("maxRetries", &Streakly::maxRetries);
  t.field("isInitialized", &Streakly::isInitialized);
  t.field("rewards", &Streakly::rewards);
  t.field("lastRewardTime", &Streakly::lastRewardTime);
  t.field("availableReward", &Streakly::availableReward);
  t.field("lastReward", &Streakly::lastReward);
  t.field("keepOpen", &Streakly::keepOpen);
  t.field("debugTime", &Streakly::debugTime);
  t.op("CheckRewards", &Streakly::CheckRewards);
  t.op("ClaimPrize", &Streakly::ClaimPrize);
  t.op("Reset", &Streakly::Reset);
  t.op("InitializeTimer", &Streakly::InitializeTimer);
  t.op("LoadDebugTime", &Streakly::LoadDebugTime);
  t.op("InitializeDate", &Streakly::InitializeDate);
  t.op("RefreshTime", &Streakly::RefreshTime);
  t.op("TickTime", &Streakly::TickTime);
}
