// The first lesson's hint bar: it names the keys of the device in use and moves on by itself once
// its step is done; the pass-through gate's sparks; the bay's touch counter that stays away
// until there is a touch to count.
#include <gtest/gtest.h>

#include "data/PrefKeys.h"
#include "level/gamePlayManager.h"
#include "level/lessonHint.h"
#include "level/sparkBurst.h"
#include "level_fixture.h"
#include "platform/audio/audio.h"
#include "platform/core/input.h"
#include "platform/ui/ui.h"

namespace {

class Lesson : public LevelScene {
 protected:
  void TearDown() override {
    rt::Input::reset();
    LevelScene::TearDown();
  }
  std::string text(const char* path) {
    auto* label = script<rt::Label>(path);
    return label ? label->text : "";
  }
};

TEST_F(Lesson, TheBeltHintNamesTheKeysOfTheDeviceInUse) {
  ASSERT_TRUE(open());
  struct Case {
    rt::Input::Device device;
    const char* says;
  };
  for (Case c : {Case{rt::Input::Device::Keyboard, "Press B to fasten your seat belt"},
                 Case{rt::Input::Device::Pad, "Press X to fasten your seat belt"},
                 Case{rt::Input::Device::Touch, "Tap Belt to fasten your seat belt"}}) {
    rt::Input::setDevice(c.device);
    engine.runFrame(kFrame);
    EXPECT_EQ(text("Canvas/Drive/Lesson/Belt"), c.says);
  }
}

TEST_F(Lesson, HintsMoveOnOnceTheirStepIsDone) {
  ASSERT_TRUE(open());
  rt::GameObject* belt = find("Canvas/Drive/Lesson/Belt");
  rt::GameObject* go = find("Canvas/Drive/Lesson/Go");
  ASSERT_TRUE(belt && go);
  engine.runFrame(kFrame);
  EXPECT_TRUE(belt->live());
  EXPECT_FALSE(go->live());

  script<gamePlayManager>("GamePlayManager")->seatBeltDone();
  engine.runFrame(kFrame);
  EXPECT_FALSE(belt->live()) << "the belt is on: its hint has done its job";
  EXPECT_TRUE(go->live());

  // Standing still, the "drive off" hint stays; once the car is clearly moving it goes.
  for (int i = 0; i < 60; ++i) engine.runFrame(kFrame);
  EXPECT_TRUE(go->live());
  rt::Input::setHeld("throttle", true);
  for (int i = 0; i < 240 && go->live(); ++i) engine.runFrame(kFrame);
  EXPECT_FALSE(go->live());
  EXPECT_GT(rt::findPlayerCar()->speed(), lessonHint::kMovingKmh);
}

TEST_F(Lesson, AnUnknownFinishIsReportedAndLeftToTheRoute) {
  ASSERT_TRUE(open());
  auto* hint = script<lessonHint>("Canvas/Drive/Lesson/Right");
  ASSERT_NE(hint, nullptr);
  hint->doneWhen = "parked";
  hint->gameObject().setActive(true);
  engine.runFrame(kFrame);
  EXPECT_TRUE(logs.contains("doneWhen \"parked\"", rt::LogLevel::Error));
  EXPECT_TRUE(hint->gameObject().live()) << "a hint that cannot tell it is done stays up";
}

TEST_F(Lesson, TheGateBurstsIntoSmallSparksThatFlyOutAndVanishAndReplayOnTheNextPass) {
  ASSERT_TRUE(open());
  rt::GameObject* burst = find("Level/PassThrough/Burst");
  ASSERT_NE(burst, nullptr);
  auto* sparks = burst->getComponent<sparkBurst>();
  ASSERT_NE(sparks, nullptr);
  ASSERT_GE(burst->childCount(), 8u);
  burst->setActive(true);
  for (int i = 0; i < 30; ++i) engine.runFrame(kFrame);  // half a second
  float nearest = 1e9f, highest = -1e9f;
  for (rt::GameObject* spark : burst->children()) {
    ASSERT_TRUE(spark->live());
    rt::Vec3 at = spark->transform().localPosition();
    nearest = std::min(nearest, rt::Vec3{at.x, 0, at.z}.length() + std::fabs(at.y));
    highest = std::max(highest, at.y);
    EXPECT_LT(spark->transform().localScale().x, 1.0f) << "sparks shrink as they fly";
  }
  EXPECT_GT(nearest, 0.5f) << "every spark has left the centre";
  EXPECT_GT(highest, 1.0f) << "they fly up";
  for (int i = 0; i < 60; ++i) engine.runFrame(kFrame);
  for (rt::GameObject* spark : burst->children()) EXPECT_FALSE(spark->live());
  EXPECT_TRUE(burst->live()) << "the effect itself stays shown; the sparks are gone";

  // The gate shows the burst afresh for a car that comes through again.
  rt::Input::setHeld("throttle", true);
  rt::GameObject* car = &rt::findPlayerCar()->gameObject();
  for (int i = 0; i < 600 && car->transform().position().z < 19.5f; ++i) engine.runFrame(kFrame);
  engine.runFrame(kFrame);
  // The first burst is 1.5 s and a drive from rest old by now; a young one is the gate's replay.
  EXPECT_LT(sparks->age(), 1.0f);
  EXPECT_TRUE(burst->child(0)->live());
}

TEST_F(Lesson, TheTouchCounterAppearsWithTheFirstTouch) {
  ASSERT_TRUE(open());
  rt::GameObject* badge = find("Canvas/Drive/CollisionText");
  ASSERT_NE(badge, nullptr);
  engine.runFrame(kFrame);
  EXPECT_FALSE(badge->live()) << "no bare 0 on the screen";
  badge->getComponent<rt::Label>()->text = "1";
  engine.runFrame(kFrame);
  EXPECT_TRUE(badge->live());
  badge->getComponent<rt::Label>()->text = "0";
  engine.runFrame(kFrame);
  EXPECT_FALSE(badge->live());
}

// A level played straight after start-up, without the menu's slider, still plays at the stored
// volume.
TEST_F(Lesson, TheLevelPlaysAtTheStoredVolume) {
  rt::AudioListener::setVolume(1);
  rt::Prefs::setFloat(PrefKeys::Volume, 0.25f);
  ASSERT_TRUE(open());
  EXPECT_FLOAT_EQ(rt::AudioListener::volume(), 0.25f);
  rt::AudioListener::setVolume(1);
}

}  // namespace
