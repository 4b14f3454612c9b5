// Browsing rules of the showroom for catalogues longer and shorter than its wrap points, the
// ownership checks, and stored car ids the catalogue does not cover.
#include <gtest/gtest.h>

#include "data/PrefKeys.h"
#include "menu/CarsManager.h"
#include "menu/recording_ads.h"
#include "menu_fixture.h"
#include "platform/core/log.h"

namespace {

// Puts the showroom through browsing, buying and unlocking by video with catalogues made up on the
// spot. build assembles a hidden tree of widgets, fills in the cars and references, and activates
// the root, at which point the manager wakes and reads the stored car. Preferences that matter to
// the wake must therefore be set before build. After it, tests call the button methods and read
// the results from preferences, widgets and the static vehicleNum. A second build acts as a new
// visit and points buy and watch at the newest showroom.
class Showroom : public MenuScene {
 protected:
  // A showroom of `cars` cars; it wakes when shown.
  CarsManager* build(int cars, bool display = true) {
    // Waking sets the scale to 1.5; starting from 1 lets a test see that the wake did it.
    rt::Time::setTimeScale(1);
    rt::GameObject* root = engine.createObject("Showroom");
    root->setActive(false);
    point = engine.createObject("CarPoint");
    point->transform().setPosition({1, 0, 2});
    buy = engine.createObject("Buy", root);
    watch = engine.createObject("WatchVideo", root);
    rt::GameObject* panel = engine.createObject("PricePanel", root);
    auto* price = engine.createObject("Price", panel)->addComponent<rt::Label>();
    auto* shop = root->addComponent<CarsManager>();
    // Six model names are reused in turn, so car 7 shares ShowroomCar1 with car 1, while the
    // display names stay unique.
    for (int i = 0; i < cars; ++i) {
      CarStats car;
      car.CarModel.name = "ShowroomCar" + std::to_string(i % 6);
      car.objectName = "Model " + std::to_string(i);
      // Ratings are out of ten and stay between 5 and 9. Car 3 gets acceleration 8 and handling 6,
      // which the bars show as 0.8 and 0.6.
      car.Acceleration = 5.0f + static_cast<float>(i % 5);
      car.Handling = 9.0f - static_cast<float>(i % 5);
      car.Grip = 7.5f;
      car.TopSpeed = 10.0f;
      car.Price = 100 * i;
      shop->carsStatsValue.push_back(car);
    }
    shop->carPoint = point;
    shop->buyButton = buy;
    shop->WatchVideoForTry = watch;
    shop->Price = price;
    shop->CarName = engine.createObject("Name", root)->addComponent<rt::Label>();
    // Walks over the addresses of the four members, so that each assignment reaches the shop and
    // not a copy of the pointer.
    for (auto* bar : {&shop->Acceleration, &shop->Handling, &shop->Grip, &shop->TopSpeed})
      *bar = engine.createObject("Bar", root)->addComponent<rt::FillImage>();
    shop->myscript = display;
    root->setActive(true);
    return shop;
  }
  rt::GameObject* point = nullptr;
  rt::GameObject* buy = nullptr;
  rt::GameObject* watch = nullptr;
};

TEST_F(Showroom, BrowsingWrapsAndClamps) {
  // With 20 cars, a step on from 14 goes to 0 although more cars follow, and a step back from 0 or
  // 6 lands on 5. With 4 cars, a step back from 0 goes to the last car, 3, but a step on from 3
  // stays there.
  struct Case {
    int cars, from, step, to;
  } cases[] = {
      {20, 13, 1, 14}, {20, 14, 1, 0}, {20, 0, -1, 5}, {20, 6, -1, 5},
      {4, 0, -1, 3},   {4, 3, 1, 3},   {4, 2, 1, 3},   {1, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cars) + " cars, " + std::to_string(c.from) + " by " +
                 std::to_string(c.step));
    rt::Prefs::setInt(PrefKeys::Car, c.from);
    CarsManager* shop = build(c.cars);
    ASSERT_EQ(CarsManager::vehicleNum, c.from);
    shop->carSelectionBtn(c.step);
    EXPECT_EQ(CarsManager::vehicleNum, c.to);
    EXPECT_EQ(rt::Prefs::getInt(PrefKeys::Car), c.to) << "stored whether owned or not";
    engine.destroy(&shop->gameObject());
    // Lets the destroyed showroom go before the next case builds its own.
    engine.runFrame(0.02);
  }
}

TEST_F(Showroom, EachStepReplacesTheModelOnTheTurntable) {
  CarsManager* shop = build(6);
  // A handle turns false when its object is destroyed, so it can later show that the old model is
  // gone and not merely hidden.
  rt::Handle<rt::GameObject> first = shop->newCar;
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name(), "ShowroomCar0");
  // build puts the point at (1, 0, 2), away from the origin, so a model left at a default position
  // would fail here.
  EXPECT_EQ(first->transform().position(), point->transform().position());
  shop->carSelectionBtn(1);
  engine.runFrame(0.02);
  EXPECT_FALSE(first);
  ASSERT_TRUE(shop->newCar);
  EXPECT_EQ(shop->newCar->name(), "ShowroomCar1");
}

TEST_F(Showroom, WakeOwnsCarZeroAndShowsThePriceOfLockedCars) {
  rt::Prefs::setInt(PrefKeys::Car, 2);
  CarsManager* shop = build(6);
  EXPECT_FLOAT_EQ(rt::Time::timeScale(), 1.5f);
  EXPECT_TRUE(CarsManager::owned(0));
  EXPECT_TRUE(buy->activeSelf());
  EXPECT_EQ(shop->Price->text, "Price : 200");
  EXPECT_TRUE(shop->Price->gameObject().parent()->activeSelf());

  // Deleting the key of car 0 lasts only until the next wake.
  rt::Prefs::deleteKey(PrefKeys::indexed(PrefKeys::UnlockedCarPrefix, 0));
  build(6);
  EXPECT_TRUE(CarsManager::owned(0));
}

TEST_F(Showroom, EachCarShowsItsNameRatingsAndTheOffersThatFitIt) {
  // Enough for the purchase at the end, where car 3 costs 300.
  rt::Prefs::setInt(PrefKeys::Cash, 5000);
  // Car 2 is owned from the start, so the offers must go and come back between the locked cars 1
  // and 3.
  rt::Prefs::setInt(PrefKeys::indexed(PrefKeys::UnlockedCarPrefix, 2), PrefKeys::kOwned);
  CarsManager* shop = build(4);
  struct Shown {
    const char* name;
    float acceleration, handling;
    bool offered;  // the buy and watch-video buttons
  } cars[] = {{"Model 0", 0.5f, 0.9f, false},
              {"Model 1", 0.6f, 0.8f, true},
              {"Model 2", 0.7f, 0.7f, false},
              {"Model 3", 0.8f, 0.6f, true}};
  for (int id = 0; id < 4; ++id) {
    SCOPED_TRACE(id);
    // The wake already shows car 0, so the first pass takes no step.
    if (id > 0) shop->carSelectionBtn(1);
    const Shown& want = cars[id];
    EXPECT_EQ(shop->CarName->text, want.name);
    EXPECT_FLOAT_EQ(shop->Acceleration->fillAmount(), want.acceleration);
    EXPECT_FLOAT_EQ(shop->Handling->fillAmount(), want.handling);
    EXPECT_FLOAT_EQ(shop->Grip->fillAmount(), 0.75f);
    EXPECT_FLOAT_EQ(shop->TopSpeed->fillAmount(), 1.0f);
    EXPECT_EQ(buy->activeSelf(), want.offered);
    EXPECT_EQ(watch->activeSelf(), want.offered);
  }
  // Bought: the offers go at once.
  shop->carBuy();
  EXPECT_TRUE(CarsManager::owned(3));
  EXPECT_FALSE(buy->activeSelf());
  EXPECT_FALSE(watch->activeSelf());
}

TEST_F(Showroom, StoredCarOutsideTheCatalogueFallsBackToCarZero) {
  // The first index past six cars, one far beyond it and a negative one.
  for (int stored : {6, 40, -3}) {
    SCOPED_TRACE(stored);
    for (bool display : {true, false}) {
      // Written again for both display settings, so each build meets the bad value whatever the
      // last one stored.
      rt::Prefs::setInt(PrefKeys::Car, stored);
      rt::LogCapture log;
      CarsManager* shop = build(6, display);
      EXPECT_EQ(CarsManager::vehicleNum, 0);
      EXPECT_TRUE(log.contains("\"Car\" " + std::to_string(stored), rt::LogLevel::Error));
      // Car 0 is owned from the wake on, so the fallback car is not offered for sale.
      EXPECT_FALSE(buy->activeSelf());
      // Neither call has a check of its own: with the fallback in place they just have to return.
      shop->carBuy();
      shop->TryPlayer();
      engine.destroy(&shop->gameObject());
      engine.runFrame(0.02);
    }
  }
}

TEST_F(Showroom, VideoUnlocksTheDisplayedCarForGood) {
  rt::Prefs::setInt(PrefKeys::Car, 3);
  CarsManager* shop = build(6);
  // The handler is created after the showroom woke, and the request must still reach it. It holds
  // the reward back until payReward, so the state between request and reward can be checked.
  auto* ads = engine.createObject("Ads")->addComponent<RecordingAds>();
  shop->WatchVideoTryPlayer();
  ASSERT_EQ(ads->count("ShowRewardedVideo"), 1u);
  EXPECT_FALSE(CarsManager::owned(3)) << "nothing before the reward";
  ads->payReward();
  EXPECT_TRUE(CarsManager::owned(3));
  EXPECT_FALSE(buy->activeSelf());
  EXPECT_FALSE(watch->activeSelf());
  EXPECT_FALSE(shop->Price->gameObject().parent()->activeSelf());
  EXPECT_EQ(rt::Prefs::getInt(PrefKeys::Car), 3);

  // A new visit finds it owned.
  build(6);
  EXPECT_FALSE(buy->activeSelf());
}

TEST_F(Showroom, AnEmptyCatalogueIsLoggedNotFatal) {
  // Capturing starts before build, so messages logged during the wake are included.
  rt::LogCapture log;
  CarsManager* shop = build(0);
  shop->carSelectionBtn(1);
  shop->carBuy();
  EXPECT_TRUE(log.contains("the catalogue is empty", rt::LogLevel::Error));
  // With no cars there is no model to put on the turntable, even after a browsing step.
  EXPECT_FALSE(shop->newCar);
}

}  // namespace
