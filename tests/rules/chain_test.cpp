// Route elements one at a time: what each passage switches, the designer's off switches, and
// bodies that are not the player's car.
#include "rule_course.h"
#include "rules/UTurnManager.h"
#include "rules/checkTrafficLight.h"

namespace {

// Each volume sits on its own stretch of road, 20 m apart; "Next*" are the elements they
// switch on, all hidden at the start.
const char* kChain = R"(
  {"name": "Next", "children": [
    {"name": "A", "active": false}, {"name": "B", "active": false}, {"name": "C", "active": false},
    {"name": "D", "active": false}, {"name": "E", "active": false}, {"name": "F", "active": false}]},
  {"name": "Elsewhere"},
  {"name": "Shared", "position": [0, 1, 0],
   "scripts": [{"class": "BoxCollider", "isTrigger": true, "size": [8, 3, 6], "mask": 2},
               {"class": "checkPoints", "thisObject": "Elsewhere", "otherObject": "Next/A"}]},
  {"name": "Done", "position": [0, 1, 20],
   "scripts": [{"class": "BoxCollider", "isTrigger": true, "size": [8, 3, 6], "mask": 2},
               {"class": "checkPoints", "thisObject": "Done", "otherObject": "Next/B",
                "completed": true}]},
  {"name": "NoStop", "position": [0, 1, 40],
   "scripts": [{"class": "BoxCollider", "isTrigger": true, "size": [8, 3, 6], "mask": 2},
               {"class": "stopSignHandler", "thisObject": "NoStop", "nextObject": "Next/C",
                "stopSignIcon": "Next/F"}]},
  {"name": "FinalTurn", "position": [0, 1, 60],
   "scripts": [{"class": "BoxCollider", "isTrigger": true, "size": [8, 3, 6], "mask": 2},
               {"class": "leftTurnIndicator", "thisObject": "FinalTurn", "nextObject": "Next/D",
                "leftIndicatorCheck": true, "final": true}]},
  {"name": "LightDone", "position": [0, 1, 80],
   "scripts": [{"class": "BoxCollider", "isTrigger": true, "size": [8, 3, 6], "mask": 2},
               {"class": "trafficLightHandling", "thisObject": "LightDone",
                "nextObject": "Next/E", "completed": true}]},
  {"name": "Group", "scripts": [{"class": "UTurnManager", "uTurnFollow": "Next/F",
                                 "uTurnBreak": "Next/F"}]},
  {"name": "UEntry", "position": [0, 1, 100],
   "scripts": [{"class": "BoxCollider", "isTrigger": true, "size": [8, 3, 6], "mask": 2},
               {"class": "UTurnStart", "_uTurnManager": "Group", "uTurn": true,
                "sign": "Next/F"}]},
  {"name": "RedPlane", "position": [0, 1, 120],
   "scripts": [{"class": "BoxCollider", "isTrigger": true, "size": [8, 3, 6], "mask": 2},
               {"class": "checkTrafficLight", "trafficMode": "Red"}]})";

// Builds the whole chain afresh for each test, so elements switched by one test do not carry over
// to another.
class Chain : public RuleCourse {
 protected:
  void SetUp() override { build(kChain); }
  // One full passage: the car is put at z and stepped so that its entry registers, then taken away
  // and stepped again for the exit. Both halves matter, since the lights plane judges on exit.
  // pass(40) is meant for NoStop alone, whose box reaches from z 37 to 43.
  void pass(float z) {
    placeAt(z, 30);
    steps(3);
    leave();
    steps(2);
  }
};

TEST_F(Chain, EachElementSwitchesAsDesignedWhenThePlayersCarPasses) {
  // Set beforehand so that the check after the loop can see NoStop's passage turn it off.
  gamePlayManager::instance->stop = true;
  struct Case {
    const char* volume;
    // Must match the volume's position in kChain.
    float z;
    const char* next;
    bool nextShown;  // after the passage
    bool selfShown;  // the volume's own object after the passage
  } cases[] = {
      // Its own object is another one: it stays live (checked by a second passage below).
      {"Shared", 0, "Next/A", true, true},      {"Done", 20, "Next/B", false, true},
      {"NoStop", 40, "Next/C", true, false},    {"FinalTurn", 60, "Next/D", false, true},
      {"LightDone", 80, "Next/E", false, true},
  };
  // Shared and NoStop show their next object and hide thisObject, which for Shared is Elsewhere.
  // Those marked completed or final do neither, so Next/B, Next/D and Next/E stay hidden.
  for (const Case& c : cases) {
    pass(c.z);
    EXPECT_EQ(shown(c.next), c.nextShown) << c.volume;
    EXPECT_EQ(shown(c.volume), c.selfShown) << c.volume;
  }
  EXPECT_FALSE(shown("Elsewhere"));
  EXPECT_FALSE(gamePlayManager::instance->stop) << "the approach records that no stop sign follows";
  EXPECT_FALSE(shown("Next/F")) << "nor shows its icon";
  EXPECT_FALSE(shown("Alerts/IndicatorOn"));
  EXPECT_FALSE(shown("Alerts/IndicatorOff")) << "a final turn volume judges nothing";

  // Hidden again by hand, because the first passage left it shown and a second one that did
  // nothing would look the same.
  hide("Next/A");
  pass(0);
  EXPECT_TRUE(shown("Next/A")) << "the shared checkpoint fires on every entry";
}

TEST_F(Chain, OtherBodiesPassWithoutEffect) {
  // Starts on, so that a judgement by the lights plane turning it off would show.
  gamePlayManager::instance->trafficLight = true;
  // The scripts tell the player's car by its tag; under another tag the same body drives through
  // the same volumes.
  car->setTag("Player1");
  // Visits Shared, NoStop, UEntry and RedPlane. pass is not used because the sign has to be
  // checked while the car is inside: Next/F is both NoStop's icon and UEntry's sign.
  for (float z : {0.0f, 40.0f, 100.0f, 120.0f}) {
    placeAt(z, 30);
    steps(3);
    EXPECT_FALSE(shown("Next/F")) << z << ": no sign while inside";
    leave();
    steps(2);
  }
  for (const char* next : {"Next/A", "Next/C", "Next/F"}) EXPECT_FALSE(shown(next)) << next;
  EXPECT_TRUE(shown("Elsewhere"));
  EXPECT_TRUE(shown("NoStop"));
  EXPECT_FALSE(script<UTurnManager>("Group")->uTurn);
  EXPECT_TRUE(gamePlayManager::instance->trafficLight);
  EXPECT_FALSE(script<checkTrafficLight>("RedPlane")->active);
}

TEST_F(Chain, EveryExitFromALightsPlaneIsJudged) {
  // The fine is an object that gets switched on, so the test supplies a hidden one and reads its
  // active state.
  rt::GameObject* fine = engine.createObject("Fine");
  fine->setActive(false);
  gamePlayManager::instance->signalBreakFine = fine;
  pass(120);
  EXPECT_TRUE(fine->activeSelf());
  // Reset by hand, so the second exit has to switch it on itself.
  fine->setActive(false);
  pass(120);
  EXPECT_TRUE(fine->activeSelf()) << "a second exit is fined again";
  EXPECT_FALSE(gamePlayManager::instance->trafficLight);
}

TEST_F(Chain, ALightsPlaneWithoutAConductHolderLogsAndJudgesNothing) {
  // Cleared after SetUp has built the course, so the plane is there but finds no holder when the
  // car passes.
  gamePlayManager::instance = nullptr;
  pass(120);
  EXPECT_FALSE(script<checkTrafficLight>("RedPlane")->active);
  EXPECT_TRUE(logs.contains("checkTrafficLight needs a gamePlayManager", rt::LogLevel::Error));
}

}  // namespace
