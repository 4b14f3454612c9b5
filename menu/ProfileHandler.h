// A profile or reward display: fills the player's name, picture, open level and balance from
// the store each time its panel is shown (the balance once more on the first frame it is up),
// offers the double-reward video, and, set up as a car display, puts the selected car on a stand.
// Each instance uses only the labels set on it.
#pragma once

#include "menu/CarsManager.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

class ProfileHandler : public rt::Component {
 public:
  rt::Handle<rt::Label> playerName;      // "userName"
  rt::Handle<rt::Image> playerIcon;      // the chosen profile picture, while the main menu runs
  rt::Handle<rt::Label> levelNo;         // "unlockedLevel"
  rt::Handle<rt::Label> totalScore;      // "Cash"
  bool mainMenu = false;                 // a designer's note; nothing reads it
  bool CarSelection = false;             // this instance is a car display
  rt::Handle<CarsManager> _carsManager;  // whose catalogue the car display reads
  rt::Handle<rt::GameObject> newCar;     // the car on show, created here
  rt::Handle<rt::GameObject> carPoint;   // where it stands
  rt::Handle<rt::Slider> soundSlider;    // nothing reads it

  void onEnable() override;
  void start() override;
  void update() override;

  void WatchVideoDoubleReward();
  // The reward: the whole balance doubled.
  void DoubleReward();
  void destroyCar();
  void callingAd();

 private:
  // The level pays its reward right after putting up the level-complete panel: a balance read
  // only as the panel is shown would leave out the payment the panel is there to announce, so it
  // is read again on the panel's first frame. (The name is not: on a first run the profile opens
  // before the default name is stored, and shows no name until it is next shown.)
  bool refillDue_ = false;

  void fillLabels();
  void fillBalance();
  void showCar();
};
