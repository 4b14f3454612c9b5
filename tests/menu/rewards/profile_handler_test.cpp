// The profile card and the level-end panel: what they show when shown, the double-reward video,
// and the car display.
#include <gtest/gtest.h>

#include <climits>

#include "data/GamePlayDataManager.h"
#include "data/PrefKeys.h"
#include "menu/CarsManager.h"
#include "menu/MainMenu.h"
#include "menu/ProfileHandler.h"
#include "platform/core/log.h"
#include "rewards_fixture.h"

namespace {

const std::string kCard = "ProfileCard";
const std::string kPanel = "LevelEnd";

class ProfilePanels : public RewardsTest {
 protected:
  void open() {
    ASSERT_TRUE(loadScene("ProfilePanels.json"));
    engine->runFrame(1.0 / 60);
  }
  void reshow(const std::string& path) {
    find(path)->setActive(false);
    find(path)->setActive(true);
  }
  int cash() { return rt::Prefs::getInt(PrefKeys::Cash); }
};

TEST_F(ProfilePanels, CardShowsTheStoreAsOfEachShowing) {
  open();
  // A fresh install: no name yet, level 0, no cash.
  EXPECT_EQ(text(kCard + "/Name"), "");
  EXPECT_EQ(text(kCard + "/LevelNo"), "0");
  EXPECT_EQ(text(kCard + "/Cash"), "0");

  rt::Prefs::setString(PrefKeys::UserName, "Player Name");
  rt::Prefs::setInt(PrefKeys::UnlockedLevel, 4);
  rt::Prefs::setInt(PrefKeys::Cash, 1250);
  EXPECT_EQ(text(kCard + "/Name"), "") << "labels change only when the card is shown";
  reshow(kCard);
  EXPECT_EQ(text(kCard + "/Name"), "Player Name");
  EXPECT_EQ(text(kCard + "/LevelNo"), "4");
  EXPECT_EQ(text(kCard + "/Cash"), "1250");
}

TEST_F(ProfilePanels, PanelWithOnlyACashLabelFillsThatOne) {
  rt::Prefs::setInt(PrefKeys::Cash, 350);
  rt::Prefs::setInt(PrefKeys::UnlockedLevel, 2);
  open();
  EXPECT_EQ(text(kPanel + "/Cash"), "0") << "hidden panels are filled when shown";
  find(kPanel)->setActive(true);
  EXPECT_EQ(text(kPanel + "/Cash"), "350");
}

TEST_F(ProfilePanels, APaymentMadeAsThePanelOpensShowsFromItsFirstFrame) {
  open();
  // As the level does: the complete panel goes up, then the level pays.
  find(kPanel)->setActive(true);
  GamePlayDataManager::addToCash(100);
  // As the menu's first start does: the profile opens, then the default name is stored.
  reshow(kCard);
  rt::Prefs::setString(PrefKeys::UserName, "Player Name");
  engine->runFrame(1.0 / 60);
  EXPECT_EQ(text(kPanel + "/Cash"), "100");
  EXPECT_EQ(text(kCard + "/Cash"), "100");
  // The name is read as the card is shown only: it shows once the card is next shown.
  EXPECT_EQ(text(kCard + "/Name"), "");
  reshow(kCard);
  EXPECT_EQ(text(kCard + "/Name"), "Player Name");

  // After that first frame the labels hold what they showed until the next showing.
  rt::Prefs::setInt(PrefKeys::Cash, 900);
  engine->runFrame(1.0 / 60);
  EXPECT_EQ(text(kPanel + "/Cash"), "100");
  reshow(kPanel);
  EXPECT_EQ(text(kPanel + "/Cash"), "900");
}

TEST_F(ProfilePanels, PictureComesFromTheMainMenuOnly) {
  rt::Prefs::setInt(PrefKeys::PlayerIcon, 2);
  open();
  rt::Image* icon = find(kCard + "/Icon")->getComponent<rt::Image>();
  EXPECT_EQ(icon->sprite, nullptr) << "no menu: the picture stays";

  rt::GameObject* menuObject = engine->createObject("Menu");
  menuObject->setActive(false);
  auto* menu = menuObject->addComponent<MainMenu>();
  menu->playerIcons = {rt::Assets::texture("ProfileIcon0"), rt::Assets::texture("ProfileIcon1"),
                       rt::Assets::texture("ProfileIcon2")};
  menuObject->setActive(true);
  reshow(kCard);
  ASSERT_NE(icon->sprite, nullptr);
  EXPECT_EQ(icon->sprite->name, "ProfileIcon2");
}

TEST_F(ProfilePanels, DoubleRewardVideoDoublesTheWholeBalance) {
  rt::Prefs::setInt(PrefKeys::Cash, 350);
  open();
  VideoAds* ads = addAds();
  find(kPanel)->setActive(true);
  ASSERT_TRUE(tap(kPanel + "/DoubleRewardButton"));
  EXPECT_EQ(cash(), 350) << "nothing before the video pays";
  ads->payReward();
  EXPECT_EQ(cash(), 700);
  EXPECT_EQ(text(kPanel + "/Cash"), "700");

  ASSERT_TRUE(tap(kPanel + "/DoubleRewardButton"));
  ads->payReward();
  EXPECT_EQ(cash(), 1400) << "two videos quadruple it";
  EXPECT_EQ(text(kPanel + "/Cash"), "1400");
  EXPECT_EQ(ads->shown, (std::vector<std::string>{"video", "interstitial"}));

  ASSERT_TRUE(tap(kPanel + "/DoubleRewardButton"));  // never paid
  EXPECT_EQ(cash(), 1400);
}

TEST_F(ProfilePanels, DoublingStopsAtTheLargestBalanceAndNeedsAnAdHandler) {
  rt::Prefs::setInt(PrefKeys::Cash, 1'500'000'000);
  open();
  find(kPanel)->setActive(true);
  ASSERT_TRUE(tap(kPanel + "/DoubleRewardButton"));
  EXPECT_EQ(cash(), 1'500'000'000) << "no ad handler, no video";

  VideoAds* ads = addAds();
  ASSERT_TRUE(tap(kPanel + "/DoubleRewardButton"));
  ads->payReward();
  EXPECT_EQ(cash(), INT_MAX);
  EXPECT_EQ(text(kPanel + "/Cash"), std::to_string(INT_MAX));
}

class CarDisplay : public RewardsTest {
 protected:
  // A showroom catalogue of two cars and a profile display set up as a car display.
  ProfileHandler* makeDisplay(bool carSelection) {
    rt::GameObject* showroom = engine->createObject("Showroom");
    showroom->setActive(false);
    auto* cars = showroom->addComponent<CarsManager>();
    cars->carsStatsValue.resize(2);
    cars->carsStatsValue[0].CarModel.name = "ShowroomCar0";
    cars->carsStatsValue[1].CarModel.name = "ShowroomCar1";
    showroom->setActive(true);

    stand = engine->createObject("Stand");
    stand->transform().setPosition({3, 0, 4});
    stand->transform().setEulerAngles({0, 90, 0});
    rt::GameObject* o = engine->createObject("Display");
    o->setActive(false);
    auto* display = o->addComponent<ProfileHandler>();
    display->CarSelection = carSelection;
    display->_carsManager = cars;
    display->carPoint = stand;
    o->setActive(true);
    // Showroom models turn on their turntable; with time stopped the car stays as it was placed.
    rt::Time::setTimeScale(0);
    engine->runFrame(1.0 / 60);
    return display;
  }
  rt::GameObject* stand = nullptr;
};

TEST_F(CarDisplay, ShowsTheSelectedCarOnTheStand) {
  rt::Prefs::setInt(PrefKeys::Car, 1);
  ProfileHandler* display = makeDisplay(true);
  rt::GameObject* car = display->newCar.get();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->name(), "ShowroomCar1");
  EXPECT_EQ(car->transform().position(), stand->transform().position());
  EXPECT_NEAR(car->transform().eulerAngles().y, 90, 0.01);
  display->destroyCar();
  engine->runFrame(1.0 / 60);
  EXPECT_EQ(display->newCar.get(), nullptr);
}

TEST_F(CarDisplay, OffOrOutsideTheCatalogueShowsNoCarAndDestroysNothing) {
  ProfileHandler* off = makeDisplay(false);
  EXPECT_EQ(off->newCar.get(), nullptr);
  rt::GameObject* other = engine->createObject("Other");
  off->newCar = other;
  off->destroyCar();
  engine->runFrame(1.0 / 60);
  EXPECT_EQ(off->newCar.get(), other) << "destroyCar does nothing when CarSelection is off";

  rt::Prefs::setInt(PrefKeys::Car, 9);
  rt::LogCapture log;
  ProfileHandler* display = makeDisplay(true);
  EXPECT_EQ(display->newCar.get(), nullptr);
  EXPECT_TRUE(log.contains("no car 9 in a catalogue of 2", rt::LogLevel::Error));
}

}  // namespace
