// Which levels a session examines and what its exit status says. A level named in the build list
// whose scene file is not there yet is left out, so levels still being built fail nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "examiner/ExamSession.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/systems.h"
#include "platform/store/prefs.h"

namespace {

// A level with ground and a drivable car, and nothing to drive to.
constexpr const char* kEmptyLevel = R"({"objects": [
  {"name": "Ground", "scripts": [{"class": "PlaneCollider"}]},
  {"name": "Car", "tag": "Player", "scripts": [
    {"class": "Rigidbody", "mass": 1200, "canSleep": false},
    {"class": "BoxCollider", "center": [0, 0.75, 0], "size": [1.8, 0.9, 4.2], "layers": 2},
    {"class": "CarController", "engineRunning": true, "wheels": [
      {"wheel": "Car/FL", "steered": true}, {"wheel": "Car/FR", "steered": true},
      {"wheel": "Car/RL", "driven": true}, {"wheel": "Car/RR", "driven": true}]}],
   "children": [{"name": "FL", "position": [-0.85, 0.35, 1.3]},
                {"name": "FR", "position": [0.85, 0.35, 1.3]},
                {"name": "RL", "position": [-0.85, 0.35, -1.3]},
                {"name": "RR", "position": [0.85, 0.35, -1.3]}]}]})";

// Gives the test a content folder of its own and an engine reading from it. The build list names
// seven scenes: T1_L1 is the one without a file, while Splash, T1_Lx, T1_L03 and T2_L4 have files
// but names that are no game level. That leaves T1_L0 and T1_L2.
class ExaminerSession : public ::testing::Test {
 protected:
  ExaminerSession() {
    std::filesystem::create_directories(dir / "scenes");
    write("scenes/build.json",
          R"({"scenes": ["Splash", "T1_L0", "T1_L1", "T1_L2", "T1_Lx", "T1_L03", "T2_L4"]})");
    for (const char* present : {"Splash", "T1_L0", "T1_L2", "T1_Lx", "T1_L03", "T2_L4"})
      write(std::string("scenes/") + present + ".json", kEmptyLevel);
    engine = std::make_unique<rt::Engine>(rt::EngineOptions{dir});
    systems = std::make_unique<rt::EngineSystems>(*engine);
  }
  // The systems were built on the engine, so they go first, then the engine; the folder is removed
  // once neither is left to use it.
  ~ExaminerSession() override {
    systems.reset();
    engine.reset();
    std::filesystem::remove_all(dir);
  }
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the engine looks for it.
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }

  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("examiner_session_" + std::to_string(::getpid()));
  rt::LogCapture logs;
  std::unique_ptr<rt::Engine> engine;
  std::unique_ptr<rt::EngineSystems> systems;
  std::ostringstream out;
};

TEST(ExaminerLevels, OnlyTheGameLevelNamesCount) {
  // A number counts only in its plain form: at least one digit, no leading zero, sign or trailing
  // letter. The other names give -1, which cannot be mistaken for level 0.
  const std::pair<const char*, int> cases[] = {
      {"T1_L0", 0},   {"T1_L12", 12}, {"T1_L", -1},   {"T1_Lx", -1},         {"T1_L3a", -1},
      {"T1_L03", -1}, {"T2_L1", -1},  {"T1_L-1", -1}, {"MainMenuScene", -1},
  };
  for (auto [name, n] : cases) EXPECT_EQ(exam::levelNumber(name), n) << name;
}

TEST_F(ExaminerSession, TheLevelsAreTheBuildListsLevelsWhoseFilesArePresent) {
  EXPECT_EQ(exam::drivingLevels(*engine), (std::vector<std::string>{"T1_L0", "T1_L2"}));
}

TEST_F(ExaminerSession, ALevelOrRuleThatDoesNotExistIsAnError) {
  exam::ExamSession session(*engine, out);
  std::string error;
  // T1_L1 stands in the build list, so being listed is not enough when a level is asked for by
  // name.
  EXPECT_FALSE(session.plan("T1_L1", "", error));
  EXPECT_NE(error.find("no scene \"T1_L1\""), std::string::npos) << error;
  EXPECT_FALSE(session.plan("all", "speeding", error));
  EXPECT_NE(error.find("no rule \"speeding\""), std::string::npos) << error;
  EXPECT_NE(error.find("no-left-turn"), std::string::npos) << "the error lists the rules";
}

TEST_F(ExaminerSession, AnObeyingRunThatNeverEndsFailsTheSession) {
  exam::ExamSession session(*engine, out);
  // The level has nothing to drive to, so the run is left to time out; a short limit keeps the
  // test quick.
  session.timeLimit = 3;
  std::string error;
  ASSERT_TRUE(session.plan("all", "", error)) << error;
  EXPECT_EQ(session.runHeadless(), 1);
  ASSERT_EQ(session.reports().size(), 2u);
  EXPECT_EQ(session.reports()[0].level, "T1_L0");
  EXPECT_EQ(session.reports()[1].level, "T1_L2");
  EXPECT_EQ(session.reports()[0].outcome, exam::Outcome::TimedOut);
  EXPECT_NE(out.str().find("== summary"), std::string::npos) << out.str();
}

TEST_F(ExaminerSession, BreakingARuleNoLevelHasExaminesNothing) {
  exam::ExamSession session(*engine, out);
  std::string error;
  // plan() accepts the hurdle because it is a known rule; that this level has none comes out in
  // the run, which has a status of its own for it.
  ASSERT_TRUE(session.plan("T1_L0", "hurdle", error)) << error;
  EXPECT_EQ(session.runHeadless(), exam::ExamSession::kNothingExamined);
  EXPECT_NE(out.str().find("not examined: the level has no hurdle to break"), std::string::npos)
      << out.str();
}

TEST_F(ExaminerSession, EveryRunHasAStoreOfItsOwnAndThePlayersIsLeftAlone) {
  auto player = rt::makeMemoryStore();
  player->setInt("Cash", 7);
  rt::Prefs::use(player.get());
  {
    // The inner block ends the session before the checks below it: while the session lives Prefs
    // points at another store, and its end must put the player's back.
    exam::ExamSession session(*engine, out);
    session.timeLimit = 1;
    std::string error;
    ASSERT_TRUE(session.plan("T1_L2", "", error)) << error;
    session.runHeadless();
    EXPECT_NE(&rt::Prefs::store(), player.get());
  }
  EXPECT_EQ(&rt::Prefs::store(), player.get());
  EXPECT_EQ(player->getInt("Cash"), 7);
  EXPECT_FALSE(player->hasKey("LevelSelected"));
  // Prefs was given a bare pointer, so it must let go before the store is destroyed at the end of
  // the test.
  rt::Prefs::use(nullptr);
}

}  // namespace
