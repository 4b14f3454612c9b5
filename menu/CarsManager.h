// The showroom, the car-selection panel of the main menu: steps through the catalogue one car at a
// time, shows the current car's model on its turntable point, and sells the cars the player does
// not own, for cash or for a rewarded video.
#pragma once

#include <vector>

#include "data/CarStats.h"
#include "menu/MainMenu.h"
#include "platform/ui/ui.h"

class CarsManager : public rt::Component {
 public:
  static constexpr float kShowroomTimeScale = 1.5f;
  static constexpr double kNoticeSeconds = 1.5;
  static constexpr double kCelebrationSeconds = 8.0;
  // Browsing forward past this car wraps to car 0; browsing back from car 0 lands on kBackWrapCar.
  static constexpr int kLastWrappedCar = 14;
  static constexpr int kBackWrapCar = 5;

  rt::Handle<MainMenu> _mainMenu;
  std::vector<CarStats> carsStatsValue;
  rt::Handle<rt::Label> CarName;  // the displayed car's name
  // The displayed car's ratings, each out of kFullRating.
  rt::Handle<rt::FillImage> Acceleration, Handling, Grip, TopSpeed;
  static constexpr float kFullRating = 10;
  rt::Handle<rt::Label> Price;  // its parent object is the price panel, shown with it
  std::vector<rt::Handle<rt::GameObject>> vehicles;
  // The displayed car id: outlives the scene and is read again from "Car" on every wake.
  static inline int vehicleNum = 0;
  rt::Handle<rt::GameObject> buyButton;
  rt::Handle<rt::GameObject> carShowRoom;  // the purchase celebration
  rt::Handle<rt::GameObject> carSelectionCanvas;
  rt::Handle<rt::GameObject> carSuccessed;
  rt::Handle<rt::GameObject> dontEnoughCash;
  rt::Handle<rt::GameObject> carPoint;
  rt::Handle<rt::GameObject> newCar;  // the model on show, created here
  rt::Handle<rt::GameObject> parentObject;
  bool myscript = false;  // display the selected car as soon as the showroom wakes
  // The watch-video-to-try button, offered like the buy button only for cars not owned.
  rt::Handle<rt::GameObject> WatchVideoForTry;

  void awake() override;
  void start() override;

  void carSelectionBtn(int carID);
  void carBuy();
  void WatchVideoTryPlayer();
  void TryPlayer1();
  void TryPlayer();
  void carCheck();
  void checkCar();
  void changeScreen(int screenNum);
  void backtoCarSelection();

  // "unlockedCar" + id holds exactly 1.
  static bool owned(int carId);

 private:
  // The entry of vehicleNum, or null (logged) when the catalogue does not cover it.
  const CarStats* displayedCar() const;
  void displayCar();
  void showCarDetails(const CarStats& car);
  rt::Routine hideNoticeLater();
};
