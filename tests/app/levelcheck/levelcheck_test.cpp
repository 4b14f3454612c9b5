// The level check on scenes made to lack things: each kind of finding is reported with the object
// at fault, a complete level passes clean, and the command's exit status says which is which.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "levelcheck.h"
#include "platform/core/engine.h"
#include "platform/core/systems.h"

namespace {

const std::string kScenes = LEVELCHECK_SCENES;

struct Expected {
  levelcheck::Kind kind;
  const char* object;  // "" for the scene as a whole
  const char* fragment;
};

class LevelCheck : public ::testing::Test {
 protected:
  levelcheck::SceneReport check(const std::string& file) {
    return levelcheck::checkSceneFile(engine, kScenes + "/" + file);
  }

  static std::string listing(const levelcheck::SceneReport& r) {
    std::string out;
    for (const auto& f : r.lacks)
      out +=
          std::string(levelcheck::kindName(f.kind)) + " | " + f.object + " | " + f.message + "\n";
    return out;
  }

  static void expectAll(const levelcheck::SceneReport& r, const std::vector<Expected>& want) {
    for (const Expected& e : want) {
      bool found = false;
      for (const auto& f : r.lacks)
        found |= f.kind == e.kind && f.object == e.object &&
                 f.message.find(e.fragment) != std::string::npos;
      EXPECT_TRUE(found) << levelcheck::kindName(e.kind) << " | " << e.object << " | " << e.fragment
                         << "\nin:\n"
                         << listing(r);
    }
  }

  rt::Engine engine;
  rt::EngineSystems systems{engine};
};

TEST_F(LevelCheck, ReportsEachKindOfLackWithTheObjectAtFault) {
  using K = levelcheck::Kind;
  levelcheck::SceneReport r = check("broken/T1_L3.json");
  expectAll(
      r,
      {
          // References the scripts need, also those needed only because a flag is set.
          {K::Reference, "GameManager", "GameManager.checkPoint is empty"},
          {K::Reference, "GameManager", "GameManager.skyboxMat is empty"},
          {K::Reference, "GamePlayManager", "gamePlayManager.signalBreakFine is empty"},
          {K::Reference, "GamePlayManager", "_rewardAlerts.indicators[1] is empty"},
          {K::Reference, "GamePlayManager", "trafficLightUI is empty, and the scene has traffic"},
          {K::Reference, "Level/Approach",
           "stopSignHandler.stopSignIcon is empty (needed because stopSign is set)"},
          {K::Reference, "Level/StopLine", "stopSignCheck.signFollow is empty"},
          {K::Reference, "Level/Lamp", "plane \"Level/Spawn\" has no checkTrafficLight"},
          {K::Reference, "Level/Lamp", "trafficMode is \"Blue\""},
          {K::Reference, "Hud/Home", "sceneName \"Nowhere\" is not in the build list"},
          // Arrays shorter than the numbers that index them.
          {K::Length, "GameManager", "startPosition has 2 entries; this is level 3"},
          {K::Length, "GamePlayManager", "_rewardAlerts.seatBelt has 1 entries; it needs 2"},
          // Tags the scripts look for.
          {K::Tag, "GameManager", "carsStatsValue[1].CarModel \"TownRival\" is tagged \"Player1\""},
          {K::Reference, "GameManager", "\"TownRival\" has no PlayerDetection"},
          {K::Tag, "", "the bay has no posts: no object is tagged \"probe\""},
          {K::LevelRoot, "Attic", "2 objects carry LevelObj (Level, Attic)"},
          // The route: nothing on at the start, a volume nothing reaches, one that does not switch
          // itself off, a bay nothing shows.
          {K::Chain, "", "the route has 3 volumes and none is switched on"},
          {K::Chain, "Level/First", "no route volume switches it on"},
          {K::Chain, "Level/Approach", "no route volume switches it on"},
          {K::Chain, "Level/Second",
           "checkPoints.thisObject is \"Level/First\", not its own volume"},
          {K::Chain, "Level/Finish",
           "\"finish\" volume starts hidden and no route volume shows it"},
          // Rule volumes the cars cannot reach.
          {K::Volume, "Level/StopLine", "stopSignCheck has no trigger collider"},
          {K::Volume, "Level/Yield", "yieldSignCheck has no trigger collider"},
          // And what the scripts themselves said as they started.
          {K::Log, "", "Level/StopLine: stopSignCheck.stopSignIcon is not set in the scene"},
      });
  // The second car is reached through the catalogue, but the first is fine.
  for (const auto& f : r.lacks) EXPECT_EQ(f.message.find("[0].CarModel"), std::string::npos);
}

TEST_F(LevelCheck, ARaceNeedsAnOpponentThatDrivesItself) {
  using K = levelcheck::Kind;
  levelcheck::SceneReport r = check("race/T1_L4.json");
  expectAll(
      r, {
             {K::Tag, "Opponent", "is tagged \"Player\"; the finish line knows it by \"Player1\""},
             {K::Reference, "Opponent", "CarController.playerControlled set"},
             {K::Reference, "Opponent", "has no RouteDriver: nothing drives it"},
         });
  // A race ends at its line, not in a bay.
  for (const auto& f : r.lacks) EXPECT_EQ(f.message.find("tagged \"finish\""), std::string::npos);
}

TEST_F(LevelCheck, ASceneThatDoesNotLoadIsReported) {
  levelcheck::SceneReport r = check("unloadable.json");
  ASSERT_EQ(r.lacks.size(), 1u) << listing(r);
  EXPECT_EQ(r.lacks[0].kind, levelcheck::Kind::Load);
  EXPECT_NE(r.lacks[0].message.find("NoSuchScript"), std::string::npos) << r.lacks[0].message;
}

TEST_F(LevelCheck, ACompleteLevelLacksNothing) {
  levelcheck::SceneReport r = check("complete/T1_L1.json");
  EXPECT_TRUE(r.lacks.empty()) << listing(r);
  EXPECT_EQ(r.cars, 2);
  ASSERT_FALSE(r.needs.empty());
  EXPECT_NE(r.needs.front().find("level 1"), std::string::npos) << r.needs.front();
}

// The showroom sells six cars; a level that can spawn only two of them lacks the rest.
TEST_F(LevelCheck, TheLevelsMustSpawnEveryCarTheShowroomSells) {
  auto reports =
      levelcheck::checkScenes(engine, {kScenes + "/complete/T1_L1.json", "MainMenuScene"});
  ASSERT_EQ(reports.size(), 2u);
  expectAll(reports[0], {{levelcheck::Kind::Length, "GameManager",
                          "carsStatsValue has 2 cars; the showroom in \"MainMenuScene\" sells 6"}});
}

#ifdef LEVELCHECK_COMMAND
TEST(LevelCheckCommand, ExitsWithOneWhenSomethingIsLacking) {
  struct Case {
    const char* file;
    int status;
  };
  for (const Case& c :
       {Case{"complete/T1_L1.json", 0}, Case{"broken/T1_L3.json", 1}, Case{"unloadable.json", 1}}) {
    SCOPED_TRACE(c.file);
    std::string cmd = std::string("\"") + LEVELCHECK_COMMAND + "\" \"" + kScenes + "/" + c.file +
                      "\" > /dev/null";
    int raw = std::system(cmd.c_str());
    ASSERT_NE(raw, -1);
    EXPECT_EQ(WEXITSTATUS(raw), c.status);
  }
}
#endif

}  // namespace
