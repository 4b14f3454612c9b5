// One day tile of the daily-reward window: the day's number, its prize and picture, and which of
// the claimed and claimable marks is showing.
#pragma once

#include "menu/Reward.h"
#include "menu/StreakdayState.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

class StreakdayUI : public rt::Component {
 public:
  bool showRewardName = false;  // "100 Cash" on the tile rather than "100"
  rt::Handle<rt::Label> textDay, textReward;
  rt::Handle<rt::Image> imageReward;
  rt::Handle<rt::GameObject> colorClaim;      // shown for a claimed day
  rt::Handle<rt::GameObject> colorUnclaimed;  // shown for the day that can be claimed now
  int day = 0;                                // from 1
  Reward reward;
  StreakdayState state = StreakdayState::UNCLAIMED_UNAVAILABLE;

  void awake() override;

  // Writes the day and the prize into the labels and the picture.
  void Initialize();
  // Shows the marks of the current state.
  void Refresh();

 private:
  // The window fills its tiles before it first shows them, so a tile may be refreshed before it
  // wakes; its wake must not undo that.
  bool refreshed_ = false;
};
