// The race's finish line: the drags of each crossing and the one result the first crossing
// decides. The cars are put on the line directly; the start is covered by race_start.scn.
#include <gtest/gtest.h>

#include <filesystem>

#include "level/GameManager.h"
#include "level/StartRacing.h"
#include "platform/bodies/bodies.h"
#include "platform/core/systems.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"
#include "platform/vehicle/vehicle.h"

namespace {

class FinishLine : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::Time::setTimeScale(1);
    ASSERT_TRUE(
        engine.loadSceneFile(std::filesystem::path(__FILE__).parent_path() / "scenes/race.json"));
    engine.find("Opponent")->getComponent<rt::CarController>()->playerControlled = false;
    race = engine.find("Finish")->getComponent<StartRacing>();
    runGame(9.5);  // through the countdown: both cars free
    ASSERT_FLOAT_EQ(drag("Player"), StartRacing::kDrivingDrag);
  }
  void TearDown() override { rt::Time::setTimeScale(1); }

  void runGame(double seconds) { engine.runFor(seconds, rt::Time::kFixedStep); }
  float drag(const char* car) { return engine.find(car)->getComponent<rt::Rigidbody>()->drag(); }
  bool shown(const char* path) { return engine.find(path)->activeSelf(); }
  // Onto the line, one step there, and back off it.
  void cross(const char* car) {
    rt::Transform& t = engine.find(car)->transform();
    rt::Vec3 was = t.position();
    t.setPosition({was.x, was.y, 40});
    runGame(0.04);
    t.setPosition(was);
    runGame(0.04);
  }

  rt::Engine engine;
  rt::EngineSystems systems{engine};
  StartRacing* race = nullptr;
};

TEST_F(FinishLine, ThePlayerFirstBrakesTheOpponentHardAndWinsTwoSecondsLater) {
  cross("Player");
  EXPECT_FLOAT_EQ(drag("Player"), 10);
  EXPECT_FLOAT_EQ(drag("Opponent"), 30);
  runGame(1.8);
  EXPECT_FALSE(shown("Hud/Win"));
  // The opponent arriving later gets its own drags and no loss.
  cross("Opponent");
  EXPECT_FLOAT_EQ(drag("Player"), 10);
  EXPECT_FLOAT_EQ(drag("Opponent"), 10);
  runGame(0.2);
  EXPECT_TRUE(shown("Hud/Win"));
  runGame(3);
  EXPECT_FALSE(shown("Hud/Loss"));
}

TEST_F(FinishLine, TheOpponentFirstHoldsBothAndTheLossShowsOnce) {
  cross("Opponent");
  EXPECT_FLOAT_EQ(drag("Player"), 10);
  EXPECT_FLOAT_EQ(drag("Opponent"), 10);
  cross("Player");
  EXPECT_FLOAT_EQ(drag("Opponent"), 30) << "every crossing applies its drags";
  runGame(2.1);
  EXPECT_TRUE(shown("Hud/Loss"));
  EXPECT_FALSE(shown("Hud/Win")) << "the player came second";
}

TEST_F(FinishLine, OtherBodiesCrossWithoutEffect) {
  engine.find("Opponent")->setTag("Traffic");
  cross("Opponent");
  EXPECT_FLOAT_EQ(drag("Player"), StartRacing::kDrivingDrag);
  EXPECT_FLOAT_EQ(drag("Opponent"), StartRacing::kDrivingDrag);
  runGame(3);
  EXPECT_FALSE(race->finished());
  EXPECT_FALSE(shown("Hud/Win"));
  EXPECT_FALSE(shown("Hud/Loss"));
}

// The level controller of a race level, without a car of its own to spawn: kept hidden, it only
// answers the result.
class RaceLevel : public FinishLine {
 protected:
  void SetUp() override {
    rt::Prefs::use(store.get());
    FinishLine::SetUp();
    rt::GameObject* o = engine.createObject("Level controller");
    o->setActive(false);
    complete = engine.createObject("Complete");
    complete->setActive(false);
    level = o->addComponent<GameManager>();
    level->levelCompletePanel = complete;
    GameManager::instance = level;
  }
  void TearDown() override {
    FinishLine::TearDown();
    GameManager::instance = nullptr;
    rt::Prefs::use(nullptr);
  }
  std::unique_ptr<rt::PrefStore> store = rt::makeMemoryStore();
  GameManager* level = nullptr;
  rt::GameObject* complete = nullptr;
};

TEST_F(RaceLevel, AWinCompletesTheLevelAndPaysOnce) {
  cross("Player");
  runGame(1.9);
  EXPECT_FALSE(complete->activeSelf());
  runGame(0.2);
  EXPECT_TRUE(shown("Hud/Win"));
  EXPECT_TRUE(complete->activeSelf());
  EXPECT_EQ(rt::Prefs::getInt("Cash"), 100);
  cross("Player");
  runGame(3);
  EXPECT_EQ(rt::Prefs::getInt("Cash"), 100) << "crossing again decides nothing";
}

TEST_F(RaceLevel, ALossPaysNothing) {
  cross("Opponent");
  runGame(3);
  EXPECT_TRUE(shown("Hud/Loss"));
  EXPECT_FALSE(complete->activeSelf());
  EXPECT_FALSE(rt::Prefs::hasKey("Cash"));
}

}  // namespace
