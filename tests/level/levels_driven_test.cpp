// Every level of the town, driven from its start to its end by a driver who obeys the rules:
// the level completes within three minutes of game time, no fine is ever shown, every rule of
// the level is judged (its reward shows), and no post of the bay is touched.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "level/GameManager.h"
#include "level/carParking.h"
#include "obedient_driver.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/systems.h"
#include "platform/store/prefs.h"
#include "platform/vehicle/vehicle.h"

namespace {

const std::set<std::string> kFines = {"SeatBeltFine", "IndicatorFine", "SignalBreakFine",
                                      "StopMiss",     "YieldMiss",     "NoLeftFine",
                                      "UTurnBreak"};

struct LevelCase {
  const char* scene;
  std::set<std::string> rewards;  // every rule of the level, judged in the driver's favour
};

const LevelCase kLevels[] = {
    {"T1_L0", {"SeatBeltReward", "StopFollow"}},
    {"T1_L1", {"SeatBeltReward", "SignalFollowReward", "IndicatorReward", "YieldFollow"}},
    {"T1_L2", {"SeatBeltReward", "StopFollow", "YieldFollow"}},
    {"T1_L3", {"SeatBeltReward", "SignalFollowReward", "UTurnFollow"}},
    {"T1_L4", {"SeatBeltReward", "IndicatorReward"}},
    {"T1_L5",
     {"SeatBeltReward", "SignalFollowReward", "StopFollow", "YieldFollow", "IndicatorReward",
      "UTurnFollow"}},
};

class TownScene : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::Prefs::deleteAll();
    rt::Assets::reload();
    rt::Input::reset();
    rt::MobileControls::setMode(2);
  }
  void TearDown() override { rt::Input::reset(); }

  rt::LogCapture logs;
  rt::Engine engine;
  rt::EngineSystems systems{engine};
};

// Test names and failure messages name the level or the offence, not the bytes of the case.
void PrintTo(const LevelCase& c, std::ostream* os) {
  *os << c.scene;
}

class DrivenLevel : public TownScene, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(DrivenLevel, AnObedientDriverCompletesItWithoutAFine) {
  const LevelCase& c = GetParam();
  // The selection may name another level: the scene still starts at its own start.
  rt::Prefs::setInt("LevelSelected", 0);
  ASSERT_TRUE(engine.loadSceneNow(c.scene));
  ObedientDriver driver(engine);
  DriveResult r = driver.drive(180);
  EXPECT_TRUE(r.completed) << r.problem << " after " << r.gameSeconds << " s";
  EXPECT_LT(r.gameSeconds, 180);
  for (const std::string& fine : kFines) EXPECT_EQ(r.alertsShown.count(fine), 0u) << fine;
  for (const std::string& reward : c.rewards)
    EXPECT_EQ(r.alertsShown.count(reward), 1u) << reward << " never showed";
  EXPECT_EQ(rt::Prefs::getInt("Cash"), 100);
  GameManager* level = GameManager::instance.get();
  auto* judge = level && level->car ? level->car->getComponent<carParking>() : nullptr;
  ASSERT_NE(judge, nullptr);
  EXPECT_EQ(judge->count, 0) << "posts touched";
  for (const rt::LogLine& line : logs.lines())
    EXPECT_NE(line.level, rt::LogLevel::Error) << line.text;
}

INSTANTIATE_TEST_SUITE_P(Town, DrivenLevel, ::testing::ValuesIn(kLevels),
                         [](const auto& info) { return std::string(info.param.scene); });

// The other side of each rule: a driver who breaks it where the level puts it is fined there.
struct Offence {
  const char* name;
  const char* scene;
  Manners manners;
  const char* fine;
};

Manners breaking(void (*edit)(Manners&)) {
  Manners m;
  edit(m);
  return m;
}

const Offence kOffences[] = {
    {"NoBelt", "T1_L0", breaking([](Manners& m) { m.belt = false; }), "SeatBeltFine"},
    {"NoIndicator", "T1_L1", breaking([](Manners& m) { m.signal = false; }), "IndicatorFine"},
    {"RedLight", "T1_L1", breaking([](Manners& m) { m.leaveLightOn = "Red"; }), "SignalBreakFine"},
    {"RollingStop", "T1_L2", breaking([](Manners& m) { m.stops = false; }), "StopMiss"},
    {"NoGiveWay", "T1_L1", breaking([](Manners& m) { m.yields = false; }), "YieldMiss"},
    // Left at the stop sign instead of right: into Market Street's west arm.
    {"ForbiddenLeft", "T1_L2", breaking([](Manners& m) {
       m.detourWhen = "Step02Check";
       m.detour = {{0, 0, 130}, {-12, 0, 132}, {-24, 0, 132}};
     }),
     "NoLeftFine"},
    // A U-turn at the place that forbids it, just after its sign.
    {"ForbiddenUTurn", "T1_L3", breaking([](Manners& m) {
       m.detourWhen = "Step01Light";
       m.detour = {{102, 0, 27}, {96, 0, 33}, {90, 0, 25}, {90, 0, 12}};
     }),
     "UTurnBreak"},
    {"ForbiddenLeftOnTheExam", "T1_L5", breaking([](Manners& m) {
       m.detourWhen = "Step05Check";
       m.detour = {{30, 0, 60}, {32, 0, 72}, {32, 0, 84}};
     }),
     "NoLeftFine"},
};

void PrintTo(const Offence& o, std::ostream* os) {
  *os << o.name << " in " << o.scene;
}

class BrokenRule : public TownScene, public ::testing::WithParamInterface<Offence> {};

TEST_P(BrokenRule, TheOffenceIsFinedWhereTheLevelJudgesIt) {
  const Offence& o = GetParam();
  Manners m = o.manners;
  m.until = o.fine;
  ASSERT_TRUE(engine.loadSceneNow(o.scene));
  DriveResult r = ObedientDriver(engine, m).drive(180);
  EXPECT_EQ(r.alertsShown.count(o.fine), 1u) << r.problem << " after " << r.gameSeconds << " s";
}

INSTANTIATE_TEST_SUITE_P(Town, BrokenRule, ::testing::ValuesIn(kOffences),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
