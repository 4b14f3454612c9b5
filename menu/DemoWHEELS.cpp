/*
 * Runs the prize-wheel screen from button press to payout. A press of the spin button takes the
 * free path until oneTime is set and asks for a rewarded video after that; both paths meet in
 * spin(), whose wheel callback hands the piece it stopped on to spinEnded(). There the prize joins
 * a running total that no method here resets. claimBtn() pays the part of that total not yet paid
 * into the stored cash, then schedules the panel to hide.
 */
#include "menu/DemoWHEELS.h"

#include <cassert>
#include <string>

#include "ads/AdsHandler.h"
#include "data/GamePlayDataManager.h"
#include "data/PrefKeys.h"
#include "platform/core/log.h"
#include "platform/core/number_text.h"
#include "platform/store/prefs.h"

namespace {

// Shortest form that reads back the same: 12.5 as "12.5", 10 as "10".
std::string chanceText(float chance) {
  return rt::shortestText(chance);
}

}  // namespace

void DemoWHEELS::onEnable() {
  setText(CoinText, std::to_string(coinCounter));
  rt::Log::debug("Total Coin " + std::to_string(coinCounter));
}

void DemoWHEELS::start() {
  show(claimButton, false);
  if (rt::Button* button = uiSpinButton.get()) {
    rt::Action action;
    std::string error;
    // The handler is found by its name as text, so this string and the "onSpinClick" entry in the
    // table below must change together. With asserts compiled out nothing reads the result, hence
    // maybe_unused.
    [[maybe_unused]] bool bound =
        rt::bindAction(action, &gameObject(), "DemoWHEELS", "onSpinClick", error);
    assert(bound && "the screen's handler is in its own table");
    button->onClick.push_back(std::move(action));
  }
}

void DemoWHEELS::onSpinClick() {
  if (!oneTime) {
    freeSpin();
    return;
  }
  // The press only asks for the video; the wheel turns when the ad handler calls SipnReward().
  // Without a handler the press does nothing.
  if (AdsHandler* ads = findAdsHandler())
    ads->ShowRewardedAdsBoth(bindCall(this, &DemoWHEELS::SipnReward));
}

void DemoWHEELS::rewardDone() {
  freeSpin();
}

void DemoWHEELS::SipnReward() {
  spin();
}

void DemoWHEELS::freeSpin() {
  if (rt::Button* button = uiSpinButton.get()) button->interactable = false;
  setText(uiSpinButtonText, "Spinning");
  show(noThanksBtn, false);
  // Set before the wheel starts, so the next press of the button goes to the video path.
  oneTime = true;
  spin();
}

void DemoWHEELS::spin() {
  rt::PrizeWheel* wheel = prizeWheel.get();
  if (!wheel) {
    rt::Log::error("DemoWHEELS on \"" + gameObject().path() + "\" has no prizeWheel");
    return;
  }
  // The callback holds a handle instead of a raw pointer because the screen may be gone by the
  // time the wheel stops; the prize is then dropped. It is set before Spin() so that it is in
  // place for this turn.
  rt::Handle<DemoWHEELS> self(this);
  wheel->setSpinEnd([self](const rt::WheelPiece& piece) {
    if (DemoWHEELS* screen = self.get()) screen->spinEnded(piece);
  });
  wheel->Spin();
}

void DemoWHEELS::spinEnded(const rt::WheelPiece& piece) {
  rt::Log::debug(" <b>Index:</b> " + std::to_string(piece.index) + "           <b>Name:</b> " +
                 piece.label + "\n" + " <b>Amount:</b> " + std::to_string(piece.amount) +
                 "      <b>Chance:</b> " + chanceText(piece.chance) + "%");
  if (rt::Button* button = uiSpinButton.get()) button->interactable = true;
  setText(uiSpinButtonText, "Spin Again");
  show(RewardIcon, true);
  // Adds to the total rather than replacing it: a free spin of 150 followed by a video spin of 50
  // leaves 200.
  ammount_ += piece.amount;
  show(coinsParticles, true);
  show(claimButton, true);
  // The win panel and the claim's figure show what the claim pays, the free spin's prize
  // included: after the free spin that is the prize the wheel stopped on (they would otherwise
  // still read 0 while the wheel points at 150).
  setText(rewardText, std::to_string(ammount_));
  setText(CoinTextPanel, std::to_string(ammount_));
}

void DemoWHEELS::claimBtn() {
  show(coinsParticles, true);
  rt::Log::debug("Coins");
  // Only what was won since the last claim is paid, so pressing claim again in the moment
  // before the panel hides adds nothing.
  const int balance = GamePlayDataManager::addToCash(int64_t{ammount_} - paidOut_);
  // Marks the whole total as paid. After a claim at 150, a further win of 50 makes the total 200,
  // and the next claim pays 200 - 150 = 50.
  paidOut_ = ammount_;
  setText(CoinText, std::to_string(balance));
  setText(CoinTextPanel, std::to_string(ammount_));
  // The method is named as text, so renaming spinnerOff() means changing this string too.
  invoke("spinnerOff", kSpinnerOffDelay);
}

void DemoWHEELS::spinnerOff() {
  show(spinnerObj, false);
}

RT_REFLECT(DemoWHEELS, rt::Component) {
  t.field("uiSpinButton", &DemoWHEELS::uiSpinButton);
  t.field("uiSpinButtonText", &DemoWHEELS::uiSpinButtonText);
  t.field("prizeWheel", &DemoWHEELS::prizeWheel);
  t.field("spinButton", &DemoWHEELS::spinButton);
  t.field("claimButton", &DemoWHEELS::claimButton);
  t.field("noThanksBtn", &DemoWHEELS::noThanksBtn);
  t.field("rewardText", &DemoWHEELS::rewardText);
  t.field("CoinText", &DemoWHEELS::CoinText);
  t.field("CoinTextPanel", &DemoWHEELS::CoinTextPanel);
  t.field("RewardIcon", &DemoWHEELS::RewardIcon);
  t.field("oneTime", &DemoWHEELS::oneTime);
  t.field("coinsParticles", &DemoWHEELS::coinsParticles);
  t.field("spinnerObj", &DemoWHEELS::spinnerObj);
  t.field("coinCounter", &DemoWHEELS::coinCounter);
  t.readOnly("ammount", &DemoWHEELS::ammount);
  t.op("onSpinClick", &DemoWHEELS::onSpinClick);
  t.op("rewardDone", &DemoWHEELS::rewardDone);
  t.op("SipnReward", &DemoWHEELS::SipnReward);
  t.op("claimBtn", &DemoWHEELS::claimBtn);
  t.op("spinnerOff", &DemoWHEELS::spinnerOff);
}
