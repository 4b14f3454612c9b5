// Examining levels one after another: each run on a fresh in-memory store (so no run pays into
// another's balance, and the player's own store is never touched), with the level's number as
// the selected level, and the report printed as soon as the run ends. The same session plays
// headless, frame by frame, or in a window, where the front end runs the frames.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "examiner/ExamReport.h"
#include "examiner/Rules.h"

namespace rt {
class Engine;
class PrefStore;
class ScenarioRunner;
}  // namespace rt

namespace exam {

// The level of a scene named "T1_L" + n, or -1.
int levelNumber(std::string_view scene);
// The build list's driving levels whose scene files are present, in build order.
std::vector<std::string> drivingLevels(const rt::Engine& engine);

struct ExamRun {
  std::string level;
  std::optional<Rule> broken;
  std::optional<uint32_t> noviceSeed;  // set: the novice drives, as this learner
};

class ExamSession {
 public:
  static constexpr int kNothingExamined = 77;  // ctest's usual "skipped"

  ExamSession(rt::Engine& engine, std::ostream& out);
  ~ExamSession();
  ExamSession(const ExamSession&) = delete;
  ExamSession& operator=(const ExamSession&) = delete;

  double frameStep = 1.0 / 50;  // real seconds per headless frame
  float timeLimit = 360;        // game seconds per run

  // `what` is a level name or "all"; `breakRule` empty (obey), a rule name, or "all" for every
  // rule each level has. False, with `error` set, when either names nothing.
  bool plan(const std::string& what, const std::string& breakRule, std::string& error);
  // The novice, obeying every rule: `runs` runs per level, as the learners of the seeds from
  // `seed` on.
  bool planNovice(const std::string& what, uint32_t seed, int runs, std::string& error);
  void add(ExamRun run) { runs_.push_back(std::move(run)); }

  // Plays every planned run without drawing; returns the exit status.
  int runHeadless();
  // For a window: arms the session and returns the first scene to load; the front end plays the
  // frames, the session moves on from level to level and asks the app to quit after the last.
  std::string beginInWindow();

  // 0 when every run that could be examined passed, 1 when one did not, kNothingExamined when
  // no planned run applied to its level.
  int status() const;
  const std::vector<ExamReport>& reports() const { return reports_; }

 private:
  rt::Engine& engine_;
  std::ostream& out_;
  std::vector<ExamRun> runs_;
  size_t next_ = 0;
  bool current_ = false;  // a run is under way
  bool windowed_ = false;
  std::vector<ExamReport> reports_;
  std::unique_ptr<rt::PrefStore> store_;
  rt::PrefStore* playerStore_ = nullptr;

  std::vector<Rule> rulesOn(const std::string& level);
  bool levelsOf(const std::string& what, std::vector<std::string>& levels, std::string& error);
  bool startNext();
  void prepareStore(const std::string& level);
  void attach(const std::string& scene);
  void summary();
  void unfinished(const ExamRun& run, const std::string& why);
};

// The scenario command `examine [RULE] [within SECONDS]`: drives the level loaded now to its end
// and fails unless the run passed (see ExamReport::passed); the report goes to the log.
void addExamineCommand(rt::ScenarioRunner& runner, rt::Engine& engine);

}  // namespace exam
