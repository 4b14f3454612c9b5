// The scene-object utilities: show/hide relays, the one-second hide, first-child activation,
// interstitial pre-loading and the car-control object.
#include <gtest/gtest.h>

#include "ads/onenable.h"
#include "menu/recording_ads.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "util/ActivateObject.h"
#include "util/GameData.h"
#include "util/OnEnableandDisable.h"
#include "util/autoEnableFalse.h"

namespace {

class Utilities : public ::testing::Test {
 protected:
  // The time scale is static, not owned by the engine, and one test below sets it to 0; resetting
  // it here keeps that from leaking into the next test.
  void SetUp() override { rt::Time::setTimeScale(1); }
  rt::Engine engine;
};

// Loading alone shows `Target` and hides its child; hiding the relay then runs the other list, and
// showing it again runs the first a second time.
TEST_F(Utilities, RelayRunsItsListsInOrderOnEachShowAndHide) {
  // The relay starts shown with the scene, so its enable list runs once as the scene loads.
  ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
      {"name": "Target", "active": false, "children": [{"name": "Child"}]},
      {"name": "Relay", "scripts": [{"class": "OnEnableandDisable",
        "_onEnable": [{"target": "Target", "op": "SetActive", "arg": true},
                      {"target": "Target/Child", "op": "SetActive", "arg": false}],
        "_onDisable": [{"target": "Target", "op": "SetActive", "arg": false}]}]}]})",
                                   "relay"));
  rt::GameObject* target = engine.find("Target");
  rt::GameObject* relay = engine.find("Relay");
  EXPECT_TRUE(target->activeSelf());
  EXPECT_FALSE(engine.find("Target/Child")->activeSelf());
  relay->setActive(false);
  EXPECT_FALSE(target->activeSelf());
  relay->setActive(true);
  EXPECT_TRUE(target->activeSelf());

  rt::GameObject* empty = engine.createObject("Empty");
  empty->addComponent<OnEnableandDisable>();
  empty->setActive(false);  // empty lists do nothing
}

// With frames of 0.02 s, the first showing is checked at 0.98 s, still shown, and at 1.02 s,
// hidden.
TEST_F(Utilities, AutoEnableFalseHidesOneGameSecondAfterEachShowing) {
  rt::GameObject* o = engine.createObject("Notice");
  o->addComponent<autoEnableFalse>();
  engine.runFor(0.98, 0.02);
  EXPECT_TRUE(o->activeSelf());
  engine.runFor(0.04, 0.02);
  EXPECT_FALSE(o->activeSelf());

  // Shown, hidden early and shown again: the pending hide is dropped, the new one waits 1 s.
  o->setActive(true);
  engine.runFor(0.6, 0.02);
  o->setActive(false);
  o->setActive(true);
  engine.runFor(0.6, 0.02);
  // This is 1.2 s after the earlier showing but 0.6 s after the later one, so a hide left pending
  // would have fired by now. The next 0.44 s bring the later one to 1.04 s.
  EXPECT_TRUE(o->activeSelf());
  engine.runFor(0.44, 0.02);
  EXPECT_FALSE(o->activeSelf());

  // At scale 0, three seconds of frames add no game time, so the hide never comes due.
  rt::Time::setTimeScale(0);
  o->setActive(true);
  engine.runFor(3, 0.02);
  EXPECT_TRUE(o->activeSelf());
}

TEST_F(Utilities, ActivateObjectShowsTheFirstChild) {
  rt::GameObject* o = engine.createObject("Parent");
  rt::GameObject* first = engine.createObject("First", o);
  rt::GameObject* second = engine.createObject("Second", o);
  first->setActive(false);
  second->setActive(false);
  auto* activate = o->addComponent<ActivateObject>();
  // `awake` has already set the instance here, before any frame; the child is checked after the
  // frame that runs `start`.
  EXPECT_EQ(ActivateObject::instance.get(), activate);
  engine.runFrame(0.02);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_FALSE(second->activeSelf());

  rt::LogCapture log;
  engine.createObject("Childless")->addComponent<ActivateObject>();
  engine.runFrame(0.02);
  EXPECT_TRUE(log.contains("ActivateObject on \"Childless\"", rt::LogLevel::Error));
}

TEST_F(Utilities, PanelPreloadsAnInterstitialEachTimeItOpens) {
  rt::GameObject* panel = engine.createObject("Panel");
  panel->addComponent<onenable>();  // no handler yet: nothing to ask
  auto* ads = engine.createObject("Ads")->addComponent<RecordingAds>();
  panel->setActive(false);
  panel->setActive(true);
  panel->setActive(false);
  panel->setActive(true);
  // Two calls for three showings: the first came before the ads object existed, and each of the
  // two reopenings asks once.
  EXPECT_EQ(ads->calls, (std::vector<std::string>{"LoadInterstitialAd", "LoadInterstitialAd"}));
}

TEST_F(Utilities, EachGameDataCreatesOneCarControl) {
  engine.createObject("Data1")->addComponent<GameData>();
  engine.createObject("Data2")->addComponent<GameData>();
  engine.runFrame(0.02);
  int controls = 0;
  // The comparison adds 1 for each object of that name; two components leave two controls because
  // neither looks for an existing one.
  for (auto& o : engine.objects()) controls += o->name() == "Car Control";
  EXPECT_EQ(controls, 2);
}

}  // namespace
