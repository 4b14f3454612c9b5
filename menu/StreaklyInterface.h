// The daily-reward window: the day tiles, the claim button and the countdown, the claim pop-up
// with its doubling video, and the tester's controls. It sits on the same object as the rules
// (Streakly), which it asks every frame whether the next day has opened.
#pragma once

#include <string>
#include <vector>

#include "menu/StreakdayUI.h"
#include "menu/Streakly.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

class StreaklyInterface : public rt::Component {
 public:
  static constexpr const char* kReadyText = "You can claim your reward!";

  rt::Handle<rt::GameObject> canvas;  // the window; a child of this object
  bool isDebug = false;               // show the tester's controls
  rt::Handle<rt::GameObject> panelDebug;
  rt::Handle<rt::Button> buttonAdvanceDay, buttonAdvanceHour, buttonReset, buttonReloadScene;
  rt::Handle<rt::GameObject> panelReward;  // the claim pop-up
  rt::Handle<rt::Label> textReward;
  rt::Handle<rt::Button> buttonCloseReward;
  rt::Handle<rt::Image> imageReward;
  rt::Handle<rt::Button> buttonClaim;  // shown only while a day is due
  rt::Handle<rt::Button> buttonClose;  // shown only while none is
  rt::Handle<rt::Button> buttonCloseWindow;
  rt::Handle<rt::Label> textTimeDue, textTimeDueBtn;     // the countdown or the ready message
  rt::Handle<rt::RectLayout> streaklyGroup, scrollRect;  // the tiles' layout; nothing reads them
  int DoubleReward = 0;  // what the doubling video pays, set at each cash claim
  rt::Handle<rt::GameObject> DoubleRewardPanel;
  std::vector<rt::Handle<StreakdayUI>> streaklyUI;  // filled at start, in day order
  rt::Handle<Streakly> streakly;
  std::vector<rt::Handle<rt::GameObject>> StreakdayTiles;  // one per day, in day order

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;

  void InitializeStreaklyUI();
  void UpdateUI();
  void SnapToReward();
  void CheckTimeDifference();
  void OnClaimPrize(int day);
  void OnInitialize(bool error, std::string errorMessage);
  void RewardedVideoStreakday();
  void DoubleCoinsReward();

  // What the window's buttons do; wired at start.
  void ClaimReward();
  void CloseRewardPopup();
  void AdvanceDay();
  void AdvanceHour();
  void ResetStreak();
  void ReloadScene();

  bool readyToClaim() const { return readyToClaim_; }

 private:
  bool readyToClaim_ = false;
  Streakly::Event<int>::Id claimSubscription_ = 0;
  Streakly::Event<bool, std::string>::Id initSubscription_ = 0;

  void wire(const rt::Handle<rt::Button>& button, const char* operation);
  void closeWith(const rt::Handle<rt::Button>& button);
  void setTimeText(const std::string& text);
};
