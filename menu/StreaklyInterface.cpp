/*
 * Drives the daily-reward window from the state of the Streakly component on the same object.
 * Start builds the tile list and wires the buttons by operation name; after that UpdateUI is the
 * one place that turns the rules' availableReward and lastReward into tile states and button
 * visibility. Each frame the rules' clock is ticked and the countdown redrawn until the wait runs
 * out, which triggers another UpdateUI. The rules report back through two events, subscribed while
 * the component is enabled, and readyToClaim_ holds the countdown still while a day is due.
 */
#include "menu/StreaklyInterface.h"

#include <algorithm>
#include <cassert>

#include "ads/AdsHandler.h"
#include "data/GamePlayDataManager.h"
#include "platform/core/app.h"
#include "platform/core/log.h"

void StreaklyInterface::awake() {
  // The canvas is a child, so hiding it leaves this component running and the countdown still
  // advances behind a closed window.
  show(canvas, false);
  // onEnable subscribes through this handle and does nothing when it is empty, so it has to be
  // filled first.
  streakly = getComponent<Streakly>();
}

void StreaklyInterface::onEnable() {
  Streakly* rules = streakly.get();
  if (!rules) return;
  // The handlers capture a handle instead of a bare pointer and look the window up at each event,
  // so an event that arrives after the window is gone does nothing.
  rt::Handle<StreaklyInterface> self(this);
  claimSubscription_ = rules->onClaimPrize.add([self](int day) {
    if (StreaklyInterface* window = self.get()) window->OnClaimPrize(day);
  });
  initSubscription_ = rules->onInitialize.add([self](bool error, std::string message) {
    if (StreaklyInterface* window = self.get()) window->OnInitialize(error, std::move(message));
  });
}

// Every enable adds both handlers again, so without this removal a disable and enable would make
// each event reach the window twice.
void StreaklyInterface::onDisable() {
  if (Streakly* rules = streakly.get()) {
    rules->onClaimPrize.remove(claimSubscription_);
    rules->onInitialize.remove(initSubscription_);
  }
  claimSubscription_ = initSubscription_ = 0;
}

void StreaklyInterface::start() {
  // A copy that came with a later scene removes itself this frame; the kept window stays as is.
  if (gameObject().destroyPending()) return;
  rt::App::get().setCursor(true, false);
  // Has to come before UpdateUI below, which walks the tile list built here.
  InitializeStreaklyUI();
  show(panelDebug, isDebug);
  // UpdateUI shows this button again when no day is due; without rules it returns early and the
  // button stays hidden.
  show(buttonClose, false);
  wire(buttonClaim, "ClaimReward");
  wire(buttonCloseReward, "CloseRewardPopup");
  closeWith(buttonClose);
  closeWith(buttonCloseWindow);
  wire(buttonAdvanceDay, "AdvanceDay");
  wire(buttonAdvanceHour, "AdvanceHour");
  wire(buttonReset, "ResetStreak");
  wire(buttonReloadScene, "ReloadScene");
  UpdateUI();
}

void StreaklyInterface::update() {
  Streakly* rules = streakly.get();
  if (!rules || gameObject().destroyPending()) return;
  // The tick goes first so that the wait is worked out after the clock has moved on for this
  // frame.
  rules->TickTime();
  CheckTimeDifference();
}

// Looks the operation up by name in the RT_REFLECT table at the end of the file, so the string
// must match an entry there. The action is appended to those the button already has; wiring the
// same button twice would run the operation twice per click.
void StreaklyInterface::wire(const rt::Handle<rt::Button>& button, const char* operation) {
  rt::Button* b = button.get();
  if (!b) return;
  rt::Action action;
  std::string error;
  // With NDEBUG defined the assert disappears and leaves this variable unread, hence the
  // attribute.
  [[maybe_unused]] bool bound =
      rt::bindAction(action, &gameObject(), "StreaklyInterface", operation, error);
  assert(bound && "the window's handlers are in its own table");
  b->onClick.push_back(std::move(action));
}

// Binds straight to the window object's SetActive with a fixed false argument, so a click hides
// the canvas without passing through this class, and readyToClaim_ keeps its value.
void StreaklyInterface::closeWith(const rt::Handle<rt::Button>& button) {
  rt::Button* b = button.get();
  rt::GameObject* window = canvas.get();
  if (!b || !window) return;
  rt::Action action;
  std::string error;
  rt::bindAction(action, window, "", "SetActive", error);
  action.arg = rt::Value(false);
  b->onClick.push_back(std::move(action));
}

void StreaklyInterface::InitializeStreaklyUI() {
  Streakly* rules = streakly.get();
  if (!rules) {
    rt::Log::error("StreaklyInterface on \"" + gameObject().path() +
                   "\" has no Streakly on its object; the window stays empty");
    return;
  }
  // Starting from an empty list lets this run again, as it can by name, without listing a tile
  // twice.
  streaklyUI.clear();
  // The shorter list decides: 7 rewards with 5 tiles fill 5 days, and the last 2 rewards get no
  // tile.
  const size_t days = std::min(rules->rewards.size(), StreakdayTiles.size());
  for (size_t i = 0; i < days; ++i) {
    rt::GameObject* tile = StreakdayTiles[i].get();
    StreakdayUI* ui = tile ? tile->getComponent<StreakdayUI>() : nullptr;
    if (!ui) {
      rt::Log::error("StreaklyInterface on \"" + gameObject().path() + "\": the tile of day " +
                     std::to_string(i + 1) + " has no StreakdayUI");
      // The day comes from the index, not from the list's length, so a skipped tile does not shift
      // the others: if the third is unusable, the fourth is still day 4.
      continue;
    }
    ui->day = static_cast<int>(i) + 1;
    ui->reward = rules->rewards[i];
    ui->Initialize();
    streaklyUI.emplace_back(ui);
  }
}

// CheckRewards runs first because everything below reads the values it leaves in the rules. With
// lastReward 2 and availableReward 3, days 1 and 2 become claimed, day 3 available and day 4
// onwards unavailable. With availableReward 0 no tile is available, since days count from 1.
void StreaklyInterface::UpdateUI() {
  Streakly* rules = streakly.get();
  if (!rules) return;
  rules->CheckRewards();
  const bool due = rules->availableReward > 0;
  for (auto& handle : streaklyUI) {
    StreakdayUI* tile = handle.get();
    if (!tile) continue;
    // Tested before lastReward, so the day that is due shows as available even if its number is
    // not above lastReward.
    if (tile->day == rules->availableReward)
      tile->state = StreakdayState::UNCLAIMED_AVAILABLE;
    else if (tile->day <= rules->lastReward)
      tile->state = StreakdayState::CLAIMED;
    else
      tile->state = StreakdayState::UNCLAIMED_UNAVAILABLE;
    tile->Refresh();
  }
  show(buttonClaim, due);
  show(buttonClose, !due);
  if (due) {
    SnapToReward();
    setTimeText(kReadyText);
  }
  // While this is false, CheckTimeDifference writes the countdown on the next update, which is why
  // no text is set above when nothing is due.
  readyToClaim_ = due;
}

void StreaklyInterface::SnapToReward() {
  // Element rectangles are worked out from their layouts each time they are drawn, so there is
  // no stale layout to force after the tiles change.
}

void StreaklyInterface::CheckTimeDifference() {
  Streakly* rules = streakly.get();
  if (readyToClaim_ || !rules) return;
  const rt::TimeSpan wait = rules->GetTimeDifference();
  if (wait > rt::TimeSpan::zero()) {
    setTimeText("Come back in " + Streakly::GetFormattedTime(wait) + " for your next reward");
    return;
  }
  // UpdateUI overwrites this with what the rules now say. If they still find no day due, it goes
  // back to false and the check repeats next frame.
  readyToClaim_ = true;
  UpdateUI();
  SnapToReward();
}

void StreaklyInterface::setTimeText(const std::string& text) {
  setText(textTimeDue, text);
  setText(textTimeDueBtn, text);
}

void StreaklyInterface::OnClaimPrize(int day) {
  show(panelReward, true);
  rt::Log::debug("ClaimHere");
  Streakly* rules = streakly.get();
  const Reward* entry = rules ? rules->GetReward(day) : nullptr;
  if (!entry) return;
  if (rt::Image* image = imageReward.get()) image->sprite = entry->sprite;
  if (entry->isCash()) {
    const int balance = GamePlayDataManager::addToCash(entry->reward);
    // Kept for DoubleCoinsReward, which adds the same amount a second time: a prize of 50 pays 50
    // here and 50 more after the video.
    DoubleReward = entry->reward;
    rt::Log::debug(std::to_string(entry->reward));
    // The label gets the value addToCash returns, not the size of the prize.
    setText(textReward, std::to_string(balance));
  } else {
    setText(textReward, "You got " + entry->unit + "!");
  }
}

void StreaklyInterface::OnInitialize(bool error, std::string /*errorMessage*/) {
  if (error) return;
  // Must precede the visibility test below, because it refreshes availableReward through
  // CheckRewards.
  UpdateUI();
  Streakly* rules = streakly.get();
  // At launch the window opens only with a reward to claim; keepOpen keeps it up after a claim,
  // and the menu's Daily Reward button opens it whenever the player asks.
  show(canvas, rules && rules->availableReward > 0);
  SnapToReward();
  CheckTimeDifference();
}

// Pays nothing itself: DoubleCoinsReward is handed over as the callback and does the adding.
// Without an ads handler the click has no effect.
void StreaklyInterface::RewardedVideoStreakday() {
  if (AdsHandler* ads = findAdsHandler())
    ads->ShowRewardedAdsBoth(bindCall(this, &StreaklyInterface::DoubleCoinsReward));
}

void StreaklyInterface::DoubleCoinsReward() {
  const int balance = GamePlayDataManager::addToCash(DoubleReward);
  setText(textReward, std::to_string(balance));
  rt::Log::debug("Reward Doubled " + std::to_string(DoubleReward));
  show(DoubleRewardPanel, true);
  // Opened again in case the player closed the pop-up in the meantime.
  show(panelReward, true);
}

void StreaklyInterface::ClaimReward() {
  if (Streakly* rules = streakly.get()) rules->ClaimPrize();
  // UpdateUI sets the flag afresh, but returns early without rules; clearing it here covers that
  // case too.
  readyToClaim_ = false;
  UpdateUI();
}

void StreaklyInterface::CloseRewardPopup() {
  show(panelReward, false);
  Streakly* rules = streakly.get();
  // Closing the pop-up also closes the whole window unless the rules ask to keep it open.
  show(canvas, rules && rules->keepOpen);
}

void StreaklyInterface::AdvanceDay() {
  // The offset adds up over presses, and UpdateUI applies it at once by having the rules check
  // again.
  if (Streakly* rules = streakly.get()) rules->debugTime += Streakly::kDay;
  UpdateUI();
}

void StreaklyInterface::AdvanceHour() {
  if (Streakly* rules = streakly.get()) rules->debugTime += std::chrono::hours{1};
  UpdateUI();
}

void StreaklyInterface::ResetStreak() {
  if (Streakly* rules = streakly.get()) {
    rules->Reset();
    rules->debugTime = rt::TimeSpan::zero();
    rules->lastRewardTime = rt::DateTime::minValue();
  }
  // Lets CheckTimeDifference run on the next update; it redraws the tiles once the wait is no
  // longer positive.
  readyToClaim_ = false;
}

void StreaklyInterface::ReloadScene() {
  rt::engine().loadScene(rt::engine().activeScene());
}

// These names are what wire and other lookups by name use, so renaming an operation here means
// changing its string in start as well. readyToClaim can be read by name but not set.
RT_REFLECT(StreaklyInterface, rt::Component) {
  t.field("canvas", &StreaklyInterface::canvas);
  t.field("isDebug", &StreaklyInterface::isDebug);
  t.field("panelDebug", &StreaklyInterface::panelDebug);
  t.field("buttonAdvanceDay", &StreaklyInterface::buttonAdvanceDay);
  t.field("buttonAdvanceHour", &StreaklyInterface::buttonAdvanceHour);
  t.field("buttonReset", &StreaklyInterface::buttonReset);
  t.field("buttonReloadScene", &StreaklyInterface::buttonReloadScene);
  t.field("panelReward", &StreaklyInterface::panelReward);
  t.field("textReward", &StreaklyInterface::textReward);
  t.field("buttonCloseReward", &StreaklyInterface::buttonCloseReward);
  t.field("imageReward", &StreaklyInterface::imageReward);
  t.field("buttonClaim", &StreaklyInterface::buttonClaim);
  t.field("buttonClose", &StreaklyInterface::buttonClose);
  t.field("buttonCloseWindow", &StreaklyInterface::buttonCloseWindow);
  t.field("textTimeDue", &StreaklyInterface::textTimeDue);
  t.field("textTimeDueBtn", &StreaklyInterface::textTimeDueBtn);
  t.field("streaklyGroup", &StreaklyInterface::streaklyGroup);
  t.field("scrollRect", &StreaklyInterface::scrollRect);
  t.field("DoubleReward", &StreaklyInterface::DoubleReward);
  t.field("DoubleRewardPanel", &StreaklyInterface::DoubleRewardPanel);
  t.field("streaklyUI", &StreaklyInterface::streaklyUI);
  t.field("streakly", &StreaklyInterface::streakly);
  t.field("StreakdayTiles", &StreaklyInterface::StreakdayTiles);
  t.readOnly("readyToClaim", &StreaklyInterface::readyToClaim);
  t.op("InitializeStreaklyUI", &StreaklyInterface::InitializeStreaklyUI);
  t.op("UpdateUI", &StreaklyInterface::UpdateUI);
  t.op("SnapToReward", &StreaklyInterface::SnapToReward);
  t.op("CheckTimeDifference", &StreaklyInterface::CheckTimeDifference);
  t.op("OnClaimPrize", &StreaklyInterface::OnClaimPrize);
  t.op("RewardedVideoStreakday", &StreaklyInterface::RewardedVideoStreakday);
  t.op("DoubleCoinsReward", &StreaklyInterface::DoubleCoinsReward);
  t.op("ClaimReward", &StreaklyInterface::ClaimReward);
  t.op("CloseRewardPopup", &StreaklyInterface::CloseRewardPopup);
  t.op("AdvanceDay", &StreaklyInterface::AdvanceDay);
  t.op("AdvanceHour", &StreaklyInterface::AdvanceHour);
  t.op("ResetStreak", &StreaklyInterface::ResetStreak);
  t.op("ReloadScene", &StreaklyInterface::ReloadScene);
}
