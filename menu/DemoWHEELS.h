// The prize-wheel screen: one free spin, another for each rewarded video watched, and a claim
// that pays the sum of everything won into "Cash". The wheel itself (pieces, pick, animation) is
// the platform's PrizeWheel; this screen drives its button, its texts and the bookkeeping.
#pragma once

#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "platform/wheel/prize_wheel.h"

class DemoWHEELS : public rt::Component {
 public:
  static constexpr double kSpinnerOffDelay = 0.5;  // seconds of game time after a claim

  rt::Handle<rt::Button> uiSpinButton;
  rt::Handle<rt::Label> uiSpinButtonText;
  rt::Handle<rt::PrizeWheel> prizeWheel;
  rt::Handle<rt::GameObject> spinButton;   // nothing reads it
  rt::Handle<rt::GameObject> claimButton;  // hidden until a spin has ended
  rt::Handle<rt::GameObject> noThanksBtn;  // hidden once the player spins
  rt::Handle<rt::Label> rewardText;        // the sum won so far
  rt::Handle<rt::Label> CoinText;          // the coin figure on opening, the balance after a claim
  rt::Handle<rt::Label> CoinTextPanel;     // the sum won, on the claim panel
  rt::Handle<rt::GameObject> RewardIcon;   // shown once a spin has ended
  bool oneTime = false;                    // the free spin has been used
  rt::Handle<rt::GameObject> coinsParticles;
  rt::Handle<rt::GameObject> spinnerObj;  // the wheel panel, hidden after a claim
  // The coin counter of the puzzle template the screen was bought with; no part of this game
  // changes it, so it is a figure the designer sets.
  int coinCounter = 0;

  void onEnable() override;
  void start() override;

  // What the spin button does, besides what the scene binds to it.
  void onSpinClick();
  void rewardDone();
  // The reward of the video the spin button asked for.
  void SipnReward();
  void claimBtn();
  void spinnerOff();

  int ammount() const { return ammount_; }

 private:
  int ammount_ = 0;  // everything won since the screen was made; never reset
  int paidOut_ = 0;  // the part of it already added to "Cash"

  // The free spin (the first, or one a scene grants) locks the button while the wheel turns.
  void freeSpin();
  void spin();
  void spinEnded(const rt::WheelPiece& piece);
};
