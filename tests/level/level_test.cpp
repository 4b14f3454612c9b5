// What the level scripts do where a scenario cannot look: the steering mode, the seat-belt
// threshold at an exact speed, cars counted, the boost push and the camera's animator.
#include <gtest/gtest.h>

#include <optional>

#include "level/GameManager.h"
#include "level/GearController.h"
#include "level/gamePlayManager.h"
#include "level/noscontroller.h"
#include "level_fixture.h"
#include "platform/bodies/bodies.h"
#include "platform/core/app.h"
#include "platform/core/look.h"
#include "platform/ui/ui.h"

namespace {

TEST_F(LevelScene, StoredSteeringChoiceIsAppliedOnEnteringALevel) {
  struct Case {
    std::optional<std::string> stored;
    int modeBefore;
    int modeAfter;
    std::string storedAfter;
  };
  // An absent choice falls back to "Steering" and is stored as such. "Sideways" and "tilt" match
  // no choice, the match being case-sensitive: the mode before stays, the stored text is kept and
  // an error is logged. For the known choices the mode before differs from the one expected, so a
  // load that applied nothing would show.
  const Case cases[] = {
      {std::nullopt, 0, 2, "Steering"}, {"Steering", 1, 2, "Steering"},
      {"LeftRight", 2, 0, "LeftRight"}, {"Tilt", 2, 1, "Tilt"},
      {"Sideways", 0, 0, "Sideways"},   {"tilt", 2, 2, "tilt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(absent)"));
    // SetUp() clears the store once per test, not once per case, so the loop does it itself. The
    // mode is set before open() because entering the level is what applies the choice.
    rt::Prefs::deleteAll();
    if (c.stored) rt::Prefs::setString("Controller", *c.stored);
    rt::MobileControls::setMode(c.modeBefore);
    logs.clear();
    ASSERT_TRUE(open());
    EXPECT_EQ(rt::MobileControls::mode(), c.modeAfter);
    EXPECT_EQ(rt::Prefs::getString("Controller"), c.storedAfter);
    bool known =
        !c.stored || *c.stored == "Steering" || *c.stored == "LeftRight" || *c.stored == "Tilt";
    EXPECT_EQ(logs.contains("\"Controller\" holds", rt::LogLevel::Error), !known);
  }
}

TEST_F(LevelScene, ControllerModeOperationsSwitchOnlyTheMode) {
  ASSERT_TRUE(open());
  // Opening the level stored the default choice; with the key gone, hasKey() at the end tells
  // whether one of the three operations wrote it again.
  rt::Prefs::deleteKey("Controller");
  auto* level = GameManager::instance.get();
  ASSERT_NE(level, nullptr);
  level->buttonActive();
  EXPECT_EQ(rt::MobileControls::mode(), 1) << "buttonActive is the gyro, not the touch screen";
  level->sensorActive();
  EXPECT_EQ(rt::MobileControls::mode(), 0);
  level->steeringActive();
  EXPECT_EQ(rt::MobileControls::mode(), 2);
  EXPECT_FALSE(rt::Prefs::hasKey("Controller"));
}

// The judgement step is fed speeds directly here, as update() feeds it the car's speed, so the
// car can be "held" at exactly 20 km/h; the level's own car stands still meanwhile.
TEST_F(LevelScene, SeatBeltIsJudgedOnTheFirstSpeedAboveTwenty) {
  ASSERT_TRUE(open());
  auto* conduct = gamePlayManager::instance.get();
  ASSERT_NE(conduct, nullptr);
  rt::GameObject* fine = find("Canvas/Drive/Alerts/SeatBeltFine");
  rt::GameObject* reward = find("Canvas/Drive/Alerts/SeatBeltReward");
  // The threshold is strict: 20.0 leaves the judgement open and 20.01 makes it. No belt is on at
  // that moment, so the fine shows and oneTimeSeatBelt closes the matter.
  for (float kmh : {0.0f, 12.0f, 19.99f, 20.0f}) {
    conduct->judgeSeatBelt(kmh);
    EXPECT_FALSE(conduct->oneTimeSeatBelt) << kmh;
  }
  EXPECT_FALSE(fine->activeSelf());
  conduct->judgeSeatBelt(20.01f);
  EXPECT_TRUE(conduct->oneTimeSeatBelt);
  EXPECT_TRUE(fine->activeSelf());
  EXPECT_FALSE(conduct->seatBelt);
  // Too late: no second judgement, however fast.
  fine->setActive(false);
  // Fastening now still sets wearSeatBelt, but seatBelt stays false. The fine was hidden by hand
  // just before, so either alert showing at 80 would mean a second judgement.
  conduct->seatBeltDone();
  conduct->judgeSeatBelt(80);
  EXPECT_FALSE(fine->activeSelf());
  EXPECT_FALSE(reward->activeSelf());
  EXPECT_FALSE(conduct->seatBelt);
  EXPECT_TRUE(conduct->wearSeatBelt);
}

TEST_F(LevelScene, SeatBeltWaitsForACar) {
  ASSERT_TRUE(open());
  auto* conduct = gamePlayManager::instance.get();
  ASSERT_NE(conduct, nullptr);
  rt::GameObject* car = GameManager::instance->car.get();
  ASSERT_NE(car, nullptr);
  rt::destroy(car);
  // Half a second of updates without a car must bring no judgement, and activePlayer must read as
  // empty once the car is destroyed.
  engine.runFor(0.5, kFrame);
  EXPECT_FALSE(conduct->activePlayer);
  EXPECT_FALSE(conduct->oneTimeSeatBelt);
  // A car that turns up later is found and judged.
  rt::GameObject* late = engine.instantiate("Car1", {0, 0, 0}, {});
  ASSERT_NE(late, nullptr);
  engine.runFrame(kFrame);
  EXPECT_EQ(conduct->activePlayer.get(), late->getComponent<rt::CarController>());
}

TEST_F(LevelScene, EachEnablingSetsTheSkyAndSpawnsACarAtTheStartPoint) {
  rt::Prefs::setInt("LevelSelected", 1);
  ASSERT_TRUE(open("T1_L1"));
  ASSERT_NE(rt::App::get().sky(), nullptr);
  EXPECT_EQ(rt::App::get().sky()->name, "Sky_LevelNoon");
  EXPECT_EQ(engine.findAll<rt::CarController>().size(), 1u);
  // The sky is cleared so that finding it again proves that switching the object off and on set
  // it, not the first load.
  rt::App::get().setSky(nullptr);
  rt::GameObject* controller = find("GameManager");
  controller->setActive(false);
  controller->setActive(true);
  EXPECT_EQ(rt::App::get().sky()->name, "Sky_LevelNoon");
  auto cars = engine.findAll<rt::CarController>();
  // Enabling does not remove the car already there, so there are two; the later one comes second
  // in the list and is the one measured against Spawn1.
  ASSERT_EQ(cars.size(), 2u);
  rt::Vec3 spawn = find("Level/Spawns/Spawn1")->transform().position();
  EXPECT_LT(rt::distance(cars[1]->transform().position(), spawn), 0.01f);
}

TEST_F(LevelScene, ReviveReplacesTheCarThatTheFailedPanelPutAway) {
  rt::Prefs::setInt("Car", 4);
  ASSERT_TRUE(open());
  GameManager* level = GameManager::instance.get();
  ASSERT_NE(level, nullptr);
  rt::GameObject* first = level->car.get();
  level->onLevelFailed();
  ASSERT_FALSE(first->activeSelf()) << "the failed panel's sound hides the car";
  level->revive();
  engine.runFrame(kFrame);
  // Hidden cars are counted too: the failed panel leaves the car inactive, so a plain search could
  // miss one that revive() left behind.
  auto cars = engine.findAll<rt::CarController>(/*includeHidden=*/true);
  ASSERT_EQ(cars.size(), 1u) << "no hidden car is left behind";
  EXPECT_EQ(&cars[0]->gameObject(), level->car.get());
  EXPECT_EQ(level->car->name(), "Car4");
  // A second failure and revive: still one car.
  level->onLevelFailed();
  level->revive();
  engine.runFrame(kFrame);
  EXPECT_EQ(engine.findAll<rt::CarController>(true).size(), 1u);
}

TEST_F(LevelScene, BoostPushRunsAlongTheControllersBackwardAxis) {
  struct Case {
    float controllerYaw;
    rt::Vec3 direction;
  };
  // With a yaw of 180 the forward axis is -z and the backward one +z; with 90 forward is +x and
  // backward -x. The controller object is turned, not the car, so the push must follow the
  // controller.
  for (const Case& c : {Case{180, {0, 0, 1}}, Case{90, {-1, 0, 0}}}) {
    SCOPED_TRACE(c.controllerYaw);
    ASSERT_TRUE(open());
    // Without this wait the velocity gained in the one measured step would mix the push with the
    // car's own settling.
    engine.runFor(0.5, 0.02);  // settled on the springs
    find("GameManager")->transform().setEulerAngles({0, c.controllerYaw, 0});
    auto* body = GameManager::instance->car->getComponent<rt::Rigidbody>();
    ASSERT_NE(body, nullptr);
    rt::Vec3 before = body->velocity();
    GameManager::instance->carNos();
    engine.runFrame(0.02);  // one physics step: 1000 m/s² for 0.02 s
    rt::Vec3 gained = body->velocity() - before;
    // 1000 m/s² over 0.02 s is 20 m/s along the direction; the next check takes that part away and
    // lets less than about 1 m/s remain across it.
    EXPECT_NEAR(rt::dot(gained, c.direction), 20.0f, 2.0f);
    EXPECT_NEAR((gained - c.direction * rt::dot(gained, c.direction)).length(), 0.0f, 1.0f);
  }
}

TEST_F(LevelScene, BoostZoomsTheCameraAndLetsGoWhenSwitchedOff) {
  ASSERT_TRUE(open());
  auto* rig = script<rt::Animator>("CameraRig");
  auto* gas = script<rt::GasPedal>("Canvas/Drive/Gas");
  auto* boost = noscontroller::instance.get();
  ASSERT_NE(boost, nullptr);
  // Two presses and one release leave the pedal held. Hiding the drive controls then has to act as
  // the missing release, which is the second zoomOut in the log.
  boost->mouseDown();
  boost->mouseUp();
  boost->mouseDown();
  EXPECT_TRUE(gas->pressed);
  find("Canvas/Drive")->setActive(false);
  EXPECT_FALSE(gas->pressed);
  EXPECT_EQ(rig->triggerLog(),
            (std::vector<std::string>{"zoomIn", "zoomOut", "zoomIn", "zoomOut"}));
}

TEST(GearBox, AnEditorSetCarHasItsEngineStoppedAtStart) {
  rt::Engine engine;
  rt::EngineSystems systems(engine);
  ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
      {"name": "Ground", "scripts": [{"class": "PlaneCollider"}]},
      {"name": "Car", "template": "Car0"},
      {"name": "Other", "template": "Car1", "position": [10, 0, 0]},
      {"name": "Gear", "scripts": [{"class": "GearController", "player": "Other"}]}]})",
                                   "gear box"));
  auto* mine = engine.find("Car")->getComponent<rt::CarController>();
  auto* other = engine.find("Other")->getComponent<rt::CarController>();
  // Both engines run beforehand, so the one stopped in the first frame shows which car the gear
  // box took: the player set in the scene, although Car stands first.
  other->engineRunning = true;
  mine->engineRunning = true;
  engine.runFrame(1.0 / 60);
  EXPECT_FALSE(other->engineRunning);
  EXPECT_TRUE(mine->engineRunning) << "the first car of the scene is not the one set";
  auto* gear = engine.find("Gear")->getComponent<GearController>();
  gear->engineOff();
  EXPECT_FALSE(other->canControl);
  EXPECT_TRUE(mine->canControl);
}

}  // namespace

namespace {

TEST(FallOffZone, OtherBodiesAreOnlyLogged) {
  rt::LogCapture logs;
  rt::Engine engine;
  rt::EngineSystems systems(engine);
  ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
      {"name": "Ground", "scripts": [{"class": "PlaneCollider"}]},
      {"name": "Zone", "position": [0, 1, 0], "scripts": [
          {"class": "BoxCollider", "isTrigger": true, "size": [6, 2, 6]}, {"class": "levelFailed"}]},
      {"name": "Crate", "tag": "Traffic", "position": [0, 4, 0], "scripts": [
          {"class": "Rigidbody"}, {"class": "BoxCollider", "size": [1, 1, 1]}]},
      {"name": "CameraRig", "scripts": [{"class": "Camera"}, {"class": "ChaseCamera"}]}]})",
                                   "fall-off zone"));
  // The zone reaches from the ground to 2 m and the crate's underside starts at 3.5 m, so it drops
  // in well within 1.5 s and stays there. A single error in that time means the entry is logged,
  // not each step spent inside.
  engine.runFor(1.5, 0.02);
  EXPECT_EQ(logs.count("fall-off zone \"Zone\" entered by a body tagged \"Traffic\"",
                       rt::LogLevel::Error),
            1u);
  // The camera must go on chasing: a crate in the zone is no reason to stop it.
  EXPECT_TRUE(engine.find("CameraRig")->getComponent<rt::ChaseCamera>()->enabled());
}

}  // namespace
