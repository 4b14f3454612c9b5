/*
 * Copies stored player values into whichever labels and picture are set, and can put the selected
 * car on a stand. onEnable() fills everything at once and raises refillDue_, so that the next
 * update() reads the balance alone a second time. start() deals with the car, apart from the
 * labels. The double reward goes from WatchVideoDoubleReward() through the ads handler to
 * DoubleReward(), which changes the stored balance and then the label.
 */
#include "menu/ProfileHandler.h"

#include <string>

#include "ads/AdsHandler.h"
#include "data/GamePlayDataManager.h"
#include "data/PrefKeys.h"
#include "menu/MainMenu.h"
#include "platform/core/log.h"
#include "platform/store/prefs.h"

void ProfileHandler::onEnable() {
  fillLabels();
  refillDue_ = true;
}

void ProfileHandler::update() {
  if (!refillDue_) return;
  // Lowered at once, so later frames skip the store until the panel is enabled again.
  refillDue_ = false;
  fillBalance();
}

void ProfileHandler::fillBalance() {
  if (rt::Label* label = totalScore.get())
    label->text = std::to_string(rt::Prefs::getInt(PrefKeys::Cash));
}

void ProfileHandler::fillLabels() {
  if (rt::Label* label = playerName.get()) label->text = rt::Prefs::getString(PrefKeys::UserName);
  if (rt::Label* label = levelNo.get())
    label->text = std::to_string(rt::Prefs::getInt(PrefKeys::UnlockedLevel));
  // Outside the menu there is no picture list; the picture keeps what it had.
  if (rt::Image* image = playerIcon.get()) {
    // A picture the menu cannot supply also leaves the sprite as it was.
    if (MainMenu* menu = MainMenu::instance.get())
      if (rt::TextureRef picture = menu->playerIcon(rt::Prefs::getInt(PrefKeys::PlayerIcon)))
        image->sprite = picture;
  }
  fillBalance();
}

void ProfileHandler::start() {
  // showCar() is called from here alone, so a car chosen later does not reach a stand that has
  // already started.
  if (CarSelection) showCar();
}

void ProfileHandler::showCar() {
  if (rt::GameObject* shown = newCar.get()) rt::destroy(shown);
  // Cleared before the checks below, so that each early return leaves an empty handle and not one
  // to the car just destroyed.
  newCar = nullptr;
  CarsManager* cars = _carsManager.get();
  const int id = rt::Prefs::getInt(PrefKeys::Car, 0);
  // The catalogue is tested first because its size is read next. With 5 cars, ids 0 to 4 pass; 5
  // or -1 is logged and leaves the stand empty, with no fallback to car 0.
  if (!cars || id < 0 || id >= static_cast<int>(cars->carsStatsValue.size())) {
    rt::Log::error("ProfileHandler on \"" + gameObject().path() + "\": no car " +
                   std::to_string(id) + " in " +
                   (cars ? "a catalogue of " + std::to_string(cars->carsStatsValue.size())
                         : std::string("an empty _carsManager")) +
                   "; no car on show");
    return;
  }
  rt::GameObject* stand = carPoint.get();
  if (!stand) {
    rt::Log::error("ProfileHandler on \"" + gameObject().path() +
                   "\" has no carPoint; no car on show");
    return;
  }
  newCar = rt::engine().instantiate(cars->carsStatsValue[static_cast<size_t>(id)].CarModel.name,
                                    stand->transform().position(), stand->transform().rotation());
}

void ProfileHandler::WatchVideoDoubleReward() {
  // Nothing is paid here; DoubleReward() is handed over as the callback. When no ads handler is
  // found the call does nothing.
  if (AdsHandler* ads = findAdsHandler())
    ads->ShowRewardedAdsBoth(bindCall(this, &ProfileHandler::DoubleReward));
}

void ProfileHandler::DoubleReward() {
  // Adding the balance to itself doubles it, held inside the 32-bit range.
  const int balance = GamePlayDataManager::addToCash(rt::Prefs::getInt(PrefKeys::Cash));
  // Shows the balance addToCash() returned, so a stored 1500 reads 3000.
  if (rt::Label* label = totalScore.get()) label->text = std::to_string(balance);
}

void ProfileHandler::destroyCar() {
  // On an instance that is not a car display, newCar is left alone even if a scene has set it.
  if (!CarSelection) return;
  if (rt::GameObject* shown = newCar.get()) rt::destroy(shown);
}

void ProfileHandler::callingAd() {}

RT_REFLECT(ProfileHandler, rt::Component) {
  t.field("playerName", &ProfileHandler::playerName);
  t.field("playerIcon", &ProfileHandler::playerIcon);
  t.field("levelNo", &ProfileHandler::levelNo);
  t.field("totalScore", &ProfileHandler::totalScore);
  t.field("mainMenu", &ProfileHandler::mainMenu);
  t.field("CarSelection", &ProfileHandler::CarSelection);
  t.field("_carsManager", &ProfileHandler::_carsManager);
  t.field("newCar", &ProfileHandler::newCar);
  t.field("carPoint", &ProfileHandler::carPoint);
  t.field("soundSlider", &ProfileHandler::soundSlider);
  t.op("WatchVideoDoubleReward", &ProfileHandler::WatchVideoDoubleReward);
  t.op("DoubleReward", &ProfileHandler::DoubleReward);
  t.op("destroyCar", &ProfileHandler::destroyCar);
  t.op("callingAd", &ProfileHandler::callingAd);
}
