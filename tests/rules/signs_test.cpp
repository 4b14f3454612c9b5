// Stop line, yield sign and forbidden left turn, with the car held at exact speeds.
#include <cmath>

#include "rule_course.h"
#include "rules/noLeftTurnSign.h"
#include "rules/stopSignCheck.h"
#include "rules/yieldSignCheck.h"

namespace {

// The three volumes are 20 m long and centred 100 m apart along the car's road, so the car is in
// one at a time. Their mask of 2 equals the `layers` value of the car's collider.
const char* kSigns = R"(
  {"name": "Hud", "children": [
    {"name": "StopIcon", "active": false}, {"name": "NoLeftIcon", "active": false},
    {"name": "YieldIcon", "active": false},
    {"name": "StopFollow", "active": false}, {"name": "StopMiss", "active": false},
    {"name": "YieldFollow", "active": false}, {"name": "YieldMiss", "active": false},
    {"name": "NoLeftFine", "active": false}]},
  {"name": "StopLine", "position": [0, 1, 0],
   "scripts": [{"class": "BoxCollider", "isTrigger": true, "size": [8, 3, 20], "mask": 2},
               {"class": "stopSignCheck", "stopSignIcon": "Hud/StopIcon",
                "signFollow": "Hud/StopFollow", "signNotFollow": "Hud/StopMiss",
                "noLeftTurn": true, "noLeftSign": "Hud/NoLeftIcon"}]},
  {"name": "Yield", "position": [0, 1, 100],
   "scripts": [{"class": "BoxCollider", "isTrigger": true, "size": [8, 3, 20], "mask": 2},
               {"class": "yieldSignCheck", "yieldSignIcon": "Hud/YieldIcon",
                "signFollow": "Hud/YieldFollow", "signNotFollow": "Hud/YieldMiss"}]},
  {"name": "NoLeft", "position": [0, 1, 200],
   "scripts": [{"class": "BoxCollider", "isTrigger": true, "size": [8, 3, 20], "mask": 2},
               {"class": "noLeftTurnSign", "signNotFollow": "Hud/NoLeftFine"}]})";

// Each volume reaches 10 m either side of its centre, so these points lie 2 m inside the near
// edge. Even 20 reports at 5.5 km/h move the car only about 0.6 m (5.5 / 3.6 × 0.4 s).
constexpr float kStopLine = -8;  // the car's place at the start of each volume
constexpr float kYield = 92;
constexpr float kNoLeft = 192;

class Signs : public RuleCourse {
 protected:
  void SetUp() override { build(kSigns); }
  stopSignCheck* stop() { return script<stopSignCheck>("StopLine"); }
};

// Acceptance takes 50 slow reports in total, not in one visit: the count of 49 survives the exit,
// which shows the miss alert, and one report on the next visit completes it.
TEST_F(Signs, FortyNineSlowReportsMissTheStopAndTheNextVisitNeedsOneMore) {
  placeAt(kStopLine, 0);
  steps(49);
  EXPECT_EQ(stop()->count, 49);
  EXPECT_TRUE(shown("Hud/StopIcon"));
  EXPECT_TRUE(shown("Hud/NoLeftIcon"));
  EXPECT_FALSE(shown("Hud/StopFollow"));
  leave();
  steps(2);
  EXPECT_TRUE(shown("Hud/StopMiss"));
  EXPECT_FALSE(shown("Hud/StopIcon"));
  EXPECT_FALSE(shown("Hud/NoLeftIcon"));

  // Put away so that the check at the end can only see a miss alert shown by the second exit.
  hide("Hud/StopMiss");
  placeAt(kStopLine, 0);
  steps(1);
  EXPECT_EQ(stop()->count, 50);
  EXPECT_TRUE(shown("Hud/StopFollow"));
  EXPECT_FALSE(shown("Hud/StopIcon")) << "hidden by the acceptance";
  steps(1);
  EXPECT_TRUE(shown("Hud/StopIcon")) << "back with the next report, until the car leaves";

  // Leaving after the acceptance only puts the icons away.
  hide("Hud/StopFollow");
  leave();
  steps(2);
  EXPECT_FALSE(shown("Hud/StopIcon"));
  EXPECT_FALSE(shown("Hud/NoLeftIcon"));
  EXPECT_FALSE(shown("Hud/StopMiss"));
  EXPECT_FALSE(shown("Hud/StopFollow")) << "accepted once";
}

// The count carries over between cases: 0 and exactly 5 km/h add 20 each, the next float above 5
// and 5.5 add none. That leaves 40, and the final 10 reports make 50.
TEST_F(Signs, TheStopLineCountsExactlyFiveKmhAndNothingFaster) {
  struct Case {
    float kmh;
    int counted;  // of 20 reports
  } cases[] = {{0, 20}, {5, 20}, {std::nextafter(5.0f, 6.0f), 0}, {5.5f, 0}};
  int total = 0;
  for (const Case& c : cases) {
    placeAt(kStopLine, c.kmh);
    steps(20);
    // Exact float equality works because `placeAt` searches for a velocity that reports the asked
    // speed.
    EXPECT_EQ(reportedKmh(), c.kmh) << "the course holds the speed";
    total += c.counted;
    EXPECT_EQ(stop()->count, total) << c.kmh << " km/h";
    leave();
    steps(2);
  }
  EXPECT_FALSE(shown("Hud/StopFollow"));
  // Crawling through at 5 km/h collects the rest.
  placeAt(kStopLine, 5);
  steps(10);
  EXPECT_TRUE(shown("Hud/StopFollow"));
}

TEST_F(Signs, AYieldIsFollowedAtExactlyTwentyFiveAndFinedOnEachFastExit) {
  for (int visit = 0; visit < 2; ++visit) {
    // Cleared before each visit, so the second pass shows that the exit raises the alert again.
    hide("Hud/YieldMiss");
    placeAt(kYield, std::nextafter(25.0f, 26.0f));
    steps(3);
    EXPECT_TRUE(shown("Hud/YieldIcon")) << visit;
    leave();
    steps(2);
    EXPECT_TRUE(shown("Hud/YieldMiss")) << "visit " << visit;
    EXPECT_FALSE(shown("Hud/YieldIcon"));
  }
  hide("Hud/YieldMiss");
  placeAt(kYield, 25);
  steps(3);
  ASSERT_EQ(reportedKmh(), 25.0f);
  EXPECT_TRUE(shown("Hud/YieldFollow")) << "the sign stayed open for a later, slower visit";
  EXPECT_FALSE(shown("Hud/YieldIcon"));
  // A judged sign does nothing more, whatever the car does.
  hide("Hud/YieldFollow");
  leave();
  steps(2);
  // Well above 25 km/h, a speed that would earn the miss alert if the sign were still open.
  placeAt(kYield, 80);
  steps(3);
  leave();
  steps(2);
  EXPECT_FALSE(shown("Hud/YieldMiss"));
  EXPECT_FALSE(shown("Hud/YieldFollow"));
  EXPECT_FALSE(shown("Hud/YieldIcon"));
}

TEST_F(Signs, AForbiddenLeftTurnIsFinedOnceHoweverLongOrOftenTheCarIsInIt) {
  placeAt(kNoLeft, 0);
  steps(1);
  EXPECT_TRUE(shown("Hud/NoLeftFine"));
  // With the alert put away, 100 more reports or the second visit would reveal a repeated fine.
  hide("Hud/NoLeftFine");
  steps(100);
  leave();
  steps(2);
  placeAt(kNoLeft, 10);
  steps(5);
  EXPECT_FALSE(shown("Hud/NoLeftFine"));
  EXPECT_TRUE(script<noLeftTurnSign>("NoLeft")->fined());
}

TEST_F(Signs, OtherBodiesAreNotJudged) {
  // Retagged only after `build`, which asserts that this car is the active player. The collider
  // keeps its layer, so the tag alone sets this body apart.
  car->setTag("Traffic");
  placeAt(kStopLine, 0);
  steps(60);
  leave();
  steps(2);
  placeAt(kYield, 0);
  steps(3);
  leave();
  steps(2);
  placeAt(kNoLeft, 0);
  steps(3);
  EXPECT_EQ(stop()->count, 0);
  for (const char* alert : {"Hud/StopIcon", "Hud/StopMiss", "Hud/StopFollow", "Hud/YieldIcon",
                            "Hud/YieldFollow", "Hud/YieldMiss", "Hud/NoLeftFine"})
    EXPECT_FALSE(shown(alert)) << alert;
}

TEST_F(Signs, WithoutAConductHolderNothingCountsAsStoppingAndItIsLoggedOnce) {
  gamePlayManager::instance = nullptr;
  placeAt(kStopLine, 0);
  // More than the 50 slow reports a stop needs, yet the count stays 0 and the error appears once,
  // not 60 times.
  steps(60);
  EXPECT_EQ(stop()->count, 0);
  EXPECT_TRUE(shown("Hud/StopIcon"));
  EXPECT_EQ(logs.count("stopSignCheck cannot read the car's speed", rt::LogLevel::Error), 1u);
  leave();
  steps(2);
  EXPECT_TRUE(shown("Hud/StopMiss"));
}

}  // namespace
