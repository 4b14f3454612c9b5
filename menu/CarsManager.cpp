/*
 * Runs the car showroom: browsing the catalogue, showing the model, ratings and price, and
 * unlocking cars with cash or a rewarded ad. The shared index vehicleNum says which car is on
 * display, and the display, purchase and unlock methods all work on it. Ownership lives in the
 * preferences, one key per car, so after changing it the code calls carCheck to bring the buttons
 * and price up to date. The chosen index is stored there as well and read back in awake.
 */
#include "menu/CarsManager.h"

#include <string>

#include "ads/AdsHandler.h"
#include "data/GamePlayDataManager.h"
#include "data/PrefKeys.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"

// Any stored value other than kOwned counts as not owned.
bool CarsManager::owned(int carId) {
  return rt::Prefs::getInt(PrefKeys::indexed(PrefKeys::UnlockedCarPrefix, carId)) ==
         PrefKeys::kOwned;
}

void CarsManager::awake() {
  rt::Time::setTimeScale(kShowroomTimeScale);
  vehicleNum = rt::Prefs::getInt(PrefKeys::Car, 0);
  // The stored index may no longer fit the catalogue: with 5 cars, only 0 to 4 pass. An empty
  // catalogue also ends up at 0, which displayedCar then rejects.
  if (vehicleNum < 0 || vehicleNum >= static_cast<int>(carsStatsValue.size())) {
    // Car 0 is the one every player owns, so it is the safe car to fall back on.
    rt::Log::error("\"Car\" " + std::to_string(vehicleNum) + " is outside the showroom's " +
                   std::to_string(carsStatsValue.size()) + " cars; showing car 0");
    vehicleNum = 0;
  }
  if (myscript) carSelectionBtn(0);
  // Car 0 is granted before the last carCheck. On a first run the selection call above may already
  // have drawn it as unowned, and this second check removes its buy button and price.
  rt::Prefs::setInt(PrefKeys::indexed(PrefKeys::UnlockedCarPrefix, 0), PrefKeys::kOwned);
  carCheck();
}

void CarsManager::start() {
  GamePlayDataManager::refreshFound(*this);
}

// The bounds check guards every lookup into the catalogue here. Callers must handle null, which
// has already been logged.
const CarStats* CarsManager::displayedCar() const {
  if (vehicleNum >= 0 && vehicleNum < static_cast<int>(carsStatsValue.size()))
    return &carsStatsValue[static_cast<size_t>(vehicleNum)];
  rt::Log::error("CarsManager on \"" + gameObject().path() + "\": no car " +
                 std::to_string(vehicleNum) + " in a catalogue of " +
                 std::to_string(carsStatsValue.size()));
  return nullptr;
}

// carID is a step added to the current index, not the number of a car. A step of 0 redraws the
// current one, as awake does.
void CarsManager::carSelectionBtn(int carID) {
  if (carsStatsValue.empty()) {
    rt::Log::error("CarsManager on \"" + gameObject().path() + "\": the catalogue is empty");
    return;
  }
  vehicleNum += carID;
  if (vehicleNum > kLastWrappedCar)
    vehicleNum = 0;
  else if (vehicleNum < 0)
    vehicleNum = kBackWrapCar;
  // The wrap limits are constants and do not follow the catalogue's size, so the index is clamped
  // as well. With 3 cars, last is 2, and a wrap back to any higher number shows car 2.
  const int last = static_cast<int>(carsStatsValue.size()) - 1;
  if (vehicleNum > last) vehicleNum = last;
  displayCar();
  carCheck();
  checkCar();
  rt::Prefs::setInt(PrefKeys::Car, vehicleNum);
}

void CarsManager::displayCar() {
  // The old model goes first and the handle is cleared, so the early returns below leave an empty
  // stand and not a stale handle.
  if (rt::GameObject* shown = newCar.get()) rt::destroy(shown);
  newCar = nullptr;
  const CarStats* car = displayedCar();
  rt::GameObject* point = carPoint.get();
  if (!car || car->CarModel.empty()) return;
  if (!point) {
    rt::Log::error("CarsManager on \"" + gameObject().path() + "\": carPoint is not set");
    return;
  }
  newCar = rt::engine().instantiate(car->CarModel.name, point->transform().position(),
                                    point->transform().rotation());
}

void CarsManager::carCheck() {
  const CarStats* car = displayedCar();
  if (!car) return;
  rt::Label* price = Price.get();
  // The label's parent is treated as the price panel, so moving the label in the scene changes
  // what is hidden. Without a label, the panel step is skipped.
  rt::GameObject* pricePanel = price ? price->gameObject().parent() : nullptr;
  const bool isOwned = owned(vehicleNum);
  show(buyButton, !isOwned);
  show(WatchVideoForTry, !isOwned);
  if (pricePanel) pricePanel->setActive(!isOwned);
  // The text is rewritten only for a car on sale; for an owned car the panel is hidden.
  if (!isOwned && price) price->text = "Price : " + std::to_string(car->Price);
  showCarDetails(*car);
}

void CarsManager::showCarDetails(const CarStats& car) {
  if (rt::Label* name = CarName.get()) name->text = car.objectName;
  auto rate = [](const rt::Handle<rt::FillImage>& bar, float rating) {
    // A rating equal to kFullRating fills the bar, and half of it fills half. Unset bars are
    // skipped.
    if (rt::FillImage* fill = bar.get()) fill->setFillAmount(rating / kFullRating);
  };
  rate(Acceleration, car.Acceleration);
  rate(Handling, car.Handling);
  rate(Grip, car.Grip);
  rate(TopSpeed, car.TopSpeed);
}

void CarsManager::checkCar() {
  if (owned(vehicleNum)) rt::Prefs::setInt(PrefKeys::Car, vehicleNum);
}

void CarsManager::carBuy() {
  const CarStats* car = displayedCar();
  if (!car) return;
  // Cash equal to the price is enough. Anything less shows the notice and returns before cash or
  // ownership changes.
  if (rt::Prefs::getInt(PrefKeys::Cash) < car->Price) {
    show(dontEnoughCash, true);
    // Survives leaving the showroom, so the notice is not left on for the next visit.
    startRoutine(hideNoticeLater(), rt::RoutineOptions{.survivesHide = true});
    return;
  }
  // The price is widened to 64 bits before it is negated, so the sign change cannot overflow a
  // 32-bit value.
  GamePlayDataManager::addToCash(-int64_t{car->Price});
  GamePlayDataManager::refreshFound(*this);
  rt::Prefs::setInt(PrefKeys::indexed(PrefKeys::UnlockedCarPrefix, vehicleNum), PrefKeys::kOwned);
  // Must follow the ownership write, since carCheck reads the preference to decide whether to hide
  // the buy button.
  carCheck();
  GamePlayDataManager::refreshInstance();
  // The purchase is complete by now; without a showroom object only the celebration is skipped.
  if (!carShowRoom) return;
  show(carShowRoom, true);
  show(carSelectionCanvas, false);
  show(carSuccessed, true);
  // The name matches the operation registered below; rename both together. That call later
  // reverses the three show calls above.
  invoke("backtoCarSelection", kCelebrationSeconds);
}

rt::Routine CarsManager::hideNoticeLater() {
  co_await rt::wait(kNoticeSeconds);
  show(dontEnoughCash, false);
}

void CarsManager::WatchVideoTryPlayer() {
  // TryPlayer1 is handed over as the callback for the reward. Without an ad handler the button
  // does nothing.
  if (AdsHandler* ads = findAdsHandler())
    ads->ShowRewardedAdsBoth(bindCall(this, &CarsManager::TryPlayer1));
}

void CarsManager::TryPlayer1() {
  // Writes the same mark as a purchase, so owned() cannot tell a car unlocked this way from a
  // bought one. No cash is taken.
  rt::Prefs::setInt(PrefKeys::indexed(PrefKeys::UnlockedCarPrefix, vehicleNum), PrefKeys::kOwned);
  TryPlayer();
}

void CarsManager::TryPlayer() {
  // Has no effect on a car that is not owned, so called directly it cannot unlock one. TryPlayer1
  // writes the mark first to get past this check.
  if (!owned(vehicleNum)) return;
  rt::Prefs::setInt(PrefKeys::indexed(PrefKeys::UnlockedCarPrefix, vehicleNum), PrefKeys::kOwned);
  carCheck();
  show(buyButton, false);
}

void CarsManager::changeScreen(int screenNum) {
  if (MainMenu* menu = _mainMenu.get()) {
    // Screen changes belong to the menu; this only passes the number on, unchecked.
    menu->goToNextBackScreen(screenNum);
    return;
  }
  rt::Log::error("CarsManager on \"" + gameObject().path() + "\": _mainMenu is not set");
}

void CarsManager::backtoCarSelection() {
  show(carShowRoom, false);
  show(carSelectionCanvas, true);
  show(carSuccessed, false);
}

RT_REFLECT(CarsManager, rt::Component) {
  t.field("_mainMenu", &CarsManager::_mainMenu);
  t.field("carsStatsValue", &CarsManager::carsStatsValue);
  t.field("CarName", &CarsManager::CarName);
  t.field("Acceleration", &CarsManager::Acceleration);
  t.field("Handling", &CarsManager::Handling);
  t.field("Grip", &CarsManager::Grip);
  t.field("TopSpeed", &CarsManager::TopSpeed);
  t.field("Price", &CarsManager::Price);
  t.field("vehicles", &CarsManager::vehicles);
  // vehicleNum is static, so every CarsManager shares one displayed index.
  t.staticField("vehicleNum", &CarsManager::vehicleNum);
  t.field("buyButton", &CarsManager::buyButton);
  t.field("carShowRoom", &CarsManager::carShowRoom);
  t.field("carSelectionCanvas", &CarsManager::carSelectionCanvas);
  t.field("carSuccessed", &CarsManager::carSuccessed);
  t.field("dontEnoughCash", &CarsManager::dontEnoughCash);
  t.field("carPoint", &CarsManager::carPoint);
  t.field("newCar", &CarsManager::newCar);
  t.field("parentObject", &CarsManager::parentObject);
  t.field("myscript", &CarsManager::myscript);
  t.field("WatchVideoForTry", &CarsManager::WatchVideoForTry);
  t.op("carSelectionBtn", &CarsManager::carSelectionBtn);
  t.op("carBuy", &CarsManager::carBuy);
  t.op("WatchVideoTryPlayer", &CarsManager::WatchVideoTryPlayer);
  t.op("TryPlayer1", &CarsManager::TryPlayer1);
  t.op("TryPlayer", &CarsManager::TryPlayer);
  t.op("carCheck", &CarsManager::carCheck);
  t.op("checkCar", &CarsManager::checkCar);
  t.op("changeScreen", &CarsManager::changeScreen);
  t.op("backtoCarSelection", &CarsManager::backtoCarSelection);
}
