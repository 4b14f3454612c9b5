/*
 * Draws one calendar tile from its day, reward and state, which the caller sets beforehand.
 * Initialize() writes the texts and picture, Refresh() the two marks, and neither runs by itself
 * when a field changes.
 */
#include "menu/StreakdayUI.h"

#include <string>

void StreakdayUI::awake() {
  if (!refreshed_) show(colorUnclaimed, false);
}

void StreakdayUI::Initialize() {
  if (rt::Label* label = textDay.get()) label->text = "Day " + std::to_string(day);
  if (rt::Label* label = textReward.get()) {
    // 100 Cash reads "100", or "100 Cash" with showRewardName; a prize without an amount shows its
    // unit either way.
    if (reward.isCash())
      label->text = std::to_string(reward.reward) + (showRewardName ? " " + reward.unit : "");
    else
      label->text = reward.unit;
  }
  if (rt::Image* image = imageReward.get()) image->sprite = reward.sprite;
}

void StreakdayUI::Refresh() {
  refreshed_ = true;
  // UNCLAIMED_UNAVAILABLE matches neither test, so both marks go off.
  show(colorClaim, state == StreakdayState::CLAIMED);
  show(colorUnclaimed, state == StreakdayState::UNCLAIMED_AVAILABLE);
}

RT_REFLECT(StreakdayUI, rt::Component) {
  t.field("showRewardName", &StreakdayUI::showRewardName);
  t.field("textDay", &StreakdayUI::textDay);
  t.field("textReward", &StreakdayUI::textReward);
  t.field("imageReward", &StreakdayUI::imageReward);
  t.field("colorClaim", &StreakdayUI::colorClaim);
  t.field("colorUnclaimed", &StreakdayUI::colorUnclaimed);
  t.field("day", &StreakdayUI::day);
  t.field("reward", &StreakdayUI::reward);
  t.field("state", &StreakdayUI::state);
  t.op("Initialize", &StreakdayUI::Initialize);
  t.op("Refresh", &StreakdayUI::Refresh);
}
