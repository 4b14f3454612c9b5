// The parking judge with touches and the bay entry given at exact moments of game time: the
// cool-down, the third touch's failure and blinking, and the one paid completion. The touches are
// handed to the car's contact hooks directly; parking.scn drives a real car into a cone and a bay.
#include <gtest/gtest.h>

#include <filesystem>

#include "level/GameManager.h"
#include "level/carParking.h"
#include "platform/audio/audio.h"
#include "platform/bodies/bodies.h"
#include "platform/core/log.h"
#include "platform/core/look.h"
#include "platform/core/systems.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"

namespace {

class Parking : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::Time::setTimeScale(1);
    rt::Prefs::use(store.get());
    ASSERT_TRUE(engine.loadSceneFile(std::filesystem::path(__FILE__).parent_path() /
                                     "scenes/parking.json"));
    engine.runFrame(rt::Time::kFixedStep);
    rt::GameObject* car = GameManager::instance->car.get();
    ASSERT_NE(car, nullptr);
    parking = car->getComponent<carParking>();
    ASSERT_NE(parking, nullptr);
    t0 = rt::Time::time();
  }
  void TearDown() override {
    rt::Time::setTimeScale(1);
    rt::Prefs::use(nullptr);
  }

  // Runs the game to `seconds` of game time after the set-up.
  void runTo(double seconds) {
    while (rt::Time::time() - t0 + 1e-9 < seconds) engine.runFrame(rt::Time::kFixedStep);
  }
  void touch(const char* post) { parking->onCollisionEnter(rt::Collision{engine.find(post)}); }
  void enterBay() {
    parking->onTriggerEnter(*engine.find("Level/Bay")->getComponent<rt::BoxCollider>());
  }
  std::string touchesShown() { return engine.find("Hud/Touches")->getComponent<rt::Label>()->text; }
  std::string poleMaterial() { return materialOf("Level/Pole"); }
  std::string materialOf(const char* path) {
    const auto& m = engine.find(path)->getComponent<rt::Renderer>()->material;
    return m ? m->name : "";
  }
  // Two counted touches of the cone, then the third on `post` at T = 4.2.
  void thirdTouchOn(const char* post) {
    touch("Level/Cone");
    runTo(2.1);
    touch("Level/Cone");
    runTo(4.2);
    touch(post);
    ASSERT_TRUE(parking->isFailed());
  }
  bool shown(const char* path) { return engine.find(path)->activeSelf(); }

  std::unique_ptr<rt::PrefStore> store = rt::makeMemoryStore();
  rt::Engine engine;
  rt::EngineSystems systems{engine};
  carParking* parking = nullptr;
  double t0 = 0;
};

TEST_F(Parking, TouchesWithinTwoSecondsOfACountedOneAreNotCounted) {
  struct Touch {
    double at;
    const char* post;
    int countAfter;
  } touches[] = {{0.0, "Level/Cone", 1},
                 {0.3, "Level/Cone", 1},
                 {1.9, "Level/Pole", 1},
                 {2.1, "Level/Pole", 2},
                 {2.2, "Level/Cone", 2}};
  for (const Touch& t : touches) {
    runTo(t.at);
    touch(t.post);
    EXPECT_EQ(parking->count, t.countAfter) << "at " << t.at;
    EXPECT_EQ(touchesShown(), std::to_string(t.countAfter)) << "at " << t.at;
  }
  touch("Level/Bay");  // the bay's own volume is no post
  runTo(5);
  touch("Level/Ground");
  EXPECT_EQ(parking->count, 2);
  EXPECT_FALSE(parking->isFailed());
}

TEST_F(Parking, TheThirdTouchBlinksThatPostAndFailsTwoSecondsLater) {
  touch("Level/Cone");
  runTo(2.1);
  touch("Level/Cone");
  runTo(4.2);
  touch("Level/Pole");  // the third counted touch, at T = 4.2
  EXPECT_TRUE(parking->isFailed());
  EXPECT_EQ(parking->collisionName.get(), engine.find("Level/Pole"));

  runTo(4.7);
  enterBay();  // within the 2 s after the third touch
  EXPECT_FALSE(parking->isCompleted());
  EXPECT_FALSE(shown("Effects/Confetti1"));

  struct Blink {
    double at;
    const char* material;
  } blinks[] = {{5.18, ""},
                {5.22, "ProbeBlinkRed"},
                {5.68, "ProbeBlinkRed"},
                {5.72, "ProbeBlinkWhite"},
                {6.22, "ProbeBlinkRed"},
                {6.72, "ProbeBlinkWhite"}};
  for (const Blink& b : blinks) {
    runTo(b.at);
    EXPECT_EQ(poleMaterial(), b.material) << "at " << b.at;
    EXPECT_EQ(shown("Hud/Failed"), b.at > 6.2) << "the failure comes 2 s after, at " << b.at;
  }
  EXPECT_TRUE(shown("Hud/Failed"));

  // A fourth touch is counted and shown, and fails nothing again.
  engine.find("Hud/Failed")->setActive(false);
  touch("Level/Cone");
  EXPECT_EQ(parking->count, 4);
  EXPECT_EQ(touchesShown(), "4");
  runTo(10);
  EXPECT_FALSE(shown("Hud/Failed"));
  EXPECT_FALSE(shown("Hud/Complete"));
}

// The town's bay post (the shipped TownPost template) is built from parts: its children, a body
// and a band, carry the look, the post itself only the collider. The first part in child order
// blinks, also once the failed panel has hidden the level.
TEST_F(Parking, APostWhoseLookIsOnAChildBlinksItsFirstPart) {
  rt::LogCapture logs;
  ASSERT_EQ(engine.find("Level/Post")->getComponent<rt::Renderer>(), nullptr);
  thirdTouchOn("Level/Post");
  struct Blink {
    double at;
    const char* body;
  } blinks[] = {{5.18, ""},
                {5.22, "ProbeBlinkRed"},
                {5.72, "ProbeBlinkWhite"},
                {6.22, "ProbeBlinkRed"},
                {6.72, "ProbeBlinkWhite"}};
  for (const Blink& b : blinks) {
    runTo(b.at);
    EXPECT_EQ(materialOf("Level/Post/Body"), b.body) << "at " << b.at;
    EXPECT_EQ(materialOf("Level/Post/Band"), "") << "at " << b.at;
  }
  EXPECT_TRUE(shown("Hud/Failed"));
  EXPECT_FALSE(engine.find("Level/Post")->live()) << "the failed panel hides the level";
  for (const rt::LogLine& line : logs.lines())
    EXPECT_NE(line.level, rt::LogLevel::Error) << line.text;
}

// A post with no look anywhere is reported once, not at every blink, and the level still fails.
TEST_F(Parking, APostWithNoLookIsReportedOnceAndStillFails) {
  rt::LogCapture logs;
  thirdTouchOn("Level/Stake");
  runTo(7);
  EXPECT_EQ(logs.count("\"Level/Stake\" has no renderer to blink", rt::LogLevel::Error), 1u);
  EXPECT_TRUE(shown("Hud/Failed"));
}

TEST_F(Parking, TheBayCompletesFiveSecondsLaterAndPaysOnceForAnyNumberOfEntries) {
  touch("Level/Cone");
  runTo(2.5);
  enterBay();  // T = 2.5
  EXPECT_TRUE(shown("Effects/Confetti1"));
  EXPECT_TRUE(shown("Effects/Confetti2"));
  EXPECT_EQ(rt::AudioLog::count(rt::AudioEvent::Kind::OneShot, "levelFireworks"), 1u);
  runTo(3);
  touch("Level/Pole");
  EXPECT_EQ(parking->count, 1) << "a touch after reaching the bay is not counted";
  runTo(4);
  enterBay();  // out and back in before the complete panel
  EXPECT_EQ(rt::AudioLog::count(rt::AudioEvent::Kind::OneShot, "levelFireworks"), 1u);
  runTo(7.45);
  EXPECT_FALSE(shown("Hud/Complete"));
  runTo(7.55);
  EXPECT_TRUE(shown("Hud/Complete"));
  EXPECT_FALSE(shown("Effects/Confetti1"));
  EXPECT_EQ(rt::Prefs::getInt("Cash"), 100);
  runTo(15);
  EXPECT_EQ(rt::Prefs::getInt("Cash"), 100);
}

TEST_F(Parking, APauseWhileWaitingForTheCompletePanelOnlyDelaysIt) {
  enterBay();
  runTo(2);
  GameManager::instance->Pause();  // hides the car that owns the wait
  for (int i = 0; i < 300; ++i) engine.runFrame(rt::Time::kFixedStep);
  EXPECT_FALSE(shown("Hud/Complete"));
  GameManager::instance->Resume();
  t0 = rt::Time::time() - 2;
  runTo(4.95);
  EXPECT_FALSE(shown("Hud/Complete"));
  runTo(5.05);
  EXPECT_TRUE(shown("Hud/Complete"));
  EXPECT_EQ(rt::Prefs::getInt("Cash"), 100);
}

}  // namespace
