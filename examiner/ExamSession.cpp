/*
 * Plans examined runs and drives them one at a time, collecting a report for each. startNext
 * prepares a run and installs the scene-loaded hook; loading the level calls attach, which takes
 * the run from the queue and puts an Examiner in the scene; its finish callback stores and prints
 * the report. Headless, runHeadless steps the frames itself; in a window, the callback starts the
 * next run. The scripted examine command puts an Examiner in the scene already loaded and bypasses
 * the queue.
 */
#include "examiner/ExamSession.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "data/PrefKeys.h"
#include "examiner/Examiner.h"
#include "examiner/LevelMap.h"
#include "level/GameManager.h"
#include "platform/automation/scenario.h"
#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"
#include "platform/vehicle/vehicle.h"

namespace exam {

namespace {

constexpr std::string_view kLevelPrefix = "T1_L";
constexpr int kProbeFrames = 3;  // enough for a level to start and find its car

// The frames a run may take at most, whatever happens to the time scale.
long frameBudget(float timeLimit, double step) {
  // A limit of 360 at a step of 0.02 gives (1,440 + 120) / 0.02 = 78,000 frames.
  return static_cast<long>((4.0 * timeLimit + 120) / step);
}

Examiner* attachExaminer(rt::Engine& engine, const ExamRun& run, float timeLimit, bool justLoaded) {
  rt::GameObject* holder = engine.createObject("Examiner");
  auto* examiner = holder->addComponent<Examiner>();
  examiner->breakRule = run.broken ? std::string(ruleName(*run.broken)) : std::string();
  examiner->timeLimit = timeLimit;
  examiner->levelJustLoaded = justLoaded;
  examiner->noviceSeed = run.noviceSeed;
  return examiner;
}

}  // namespace

int levelNumber(std::string_view scene) {
  // The bare prefix is refused here too, so digits holds at least one character below.
  if (scene.size() <= kLevelPrefix.size() || scene.substr(0, kLevelPrefix.size()) != kLevelPrefix)
    return -1;
  std::string_view digits = scene.substr(kLevelPrefix.size());
  if (digits.size() > 1 && digits[0] == '0') return -1;  // "T1_L" + n never pads n
  int n = -1;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // T1_L12 gives 12. Parsing stops at the first non-digit, so the end check refuses T1_L3b; a
  // number too large for int sets ec, and T1_L-2 parses but is refused as negative.
  if (ec != std::errc() || end != digits.data() + digits.size() || n < 0) return -1;
  return n;
}

std::vector<std::string> drivingLevels(const rt::Engine& engine) {
  std::vector<std::string> out;
  for (const std::string& name : engine.buildList()) {
    // With an error_code, a failed lookup counts as an absent file instead of throwing.
    std::error_code ec;
    if (levelNumber(name) >= 0 && std::filesystem::exists(engine.scenePath(name), ec))
      out.push_back(name);
  }
  return out;
}

// Remembers the store in use now so the destructor can put it back; the engine, the stream and
// that store must outlive the session.
ExamSession::ExamSession(rt::Engine& engine, std::ostream& out)
    : engine_(engine), out_(out), playerStore_(&rt::Prefs::store()) {}

ExamSession::~ExamSession() {
  // The hook captures this, so it must not outlive the session. The player's store is put back
  // while store_ still exists, as members are destroyed after this body.
  engine_.onSceneLoaded = nullptr;
  rt::Prefs::use(playerStore_);
}

bool ExamSession::levelsOf(const std::string& what, std::vector<std::string>& levels,
                           std::string& error) {
  if (what == "all") {
    levels = drivingLevels(engine_);
    if (levels.empty()) {
      error = "the build list has no driving level (\"T1_L\" + n) whose scene file is present";
      return false;
    }
  } else {
    std::error_code ec;
    if (!std::filesystem::exists(engine_.scenePath(what), ec)) {
      error = "there is no scene \"" + what + "\" to examine";
      return false;
    }
    levels.push_back(what);
  }
  return true;
}

bool ExamSession::planNovice(const std::string& what, uint32_t seed, int runs, std::string& error) {
  std::vector<std::string> levels;
  if (!levelsOf(what, levels, error)) return false;
  if (runs < 1) {
    error = "the novice needs at least one run";
    return false;
  }
  // Seed 5 with 3 runs gives seeds 5, 6 and 7 on each level, so the levels are tried with the same
  // learners. The unsigned sum wraps to 0 past the largest seed.
  for (const std::string& level : levels)
    for (int k = 0; k < runs; ++k)
      add(ExamRun{level, std::nullopt, seed + static_cast<uint32_t>(k)});
  return true;
}

bool ExamSession::plan(const std::string& what, const std::string& breakRule, std::string& error) {
  std::vector<std::string> levels;
  if (!levelsOf(what, levels, error)) return false;
  std::optional<Rule> rule;
  if (!breakRule.empty() && breakRule != "all") {
    rule = parseRule(breakRule);
    if (!rule) {
      error = "there is no rule \"" + breakRule + "\" to break; the rules are:";
      for (const RuleInfo& r : allRules()) error += " " + std::string(r.name);
      return false;
    }
  }
  // For "all", each level is loaded during planning to see its rules; a level that shows none or
  // fails to load adds no run.
  for (const std::string& level : levels) {
    if (breakRule == "all") {
      for (Rule r : rulesOn(level)) add(ExamRun{level, r});
    } else {
      add(ExamRun{level, rule});
    }
  }
  return true;
}

// Which rules a level has, from a look at it after its first frames.
std::vector<Rule> ExamSession::rulesOn(const std::string& level) {
  prepareStore(level);
  rt::Time::setTimeScale(1);
  if (!engine_.loadSceneNow(level)) return {};
  for (int i = 0; i < kProbeFrames; ++i) engine_.runFrame(frameStep);
  rt::CarController* car = nullptr;
  if (GameManager* gm = GameManager::instance.get())
    if (gm->car) car = gm->car->getComponent<rt::CarController>();
  // The manager's car comes first; the search serves a level with no manager, or one whose car has
  // no CarController.
  if (!car) car = rt::findPlayerCar();
  LevelMap map;
  map.read(engine_, car);
  return map.rulesPresent();
}

void ExamSession::prepareStore(const std::string& level) {
  // The new store is in use before the old one goes.
  auto fresh = rt::makeMemoryStore();
  rt::Prefs::use(fresh.get());
  store_ = std::move(fresh);
  int n = levelNumber(level);
  if (n >= 0) {
    rt::Prefs::setInt(PrefKeys::LevelSelected, n);
    rt::Prefs::setInt(PrefKeys::UnlockedLevel, n);
  }
}

// Leaves next_ where it is, so callers can read runs_[next_] after a true return; attach moves it
// on once the level has loaded.
bool ExamSession::startNext() {
  if (next_ >= runs_.size()) return false;
  const ExamRun& run = runs_[next_];
  prepareStore(run.level);
  rt::Time::setTimeScale(1);
  rt::Input::reset();
  current_ = true;
  engine_.onSceneLoaded = [this](const std::string& scene) { attach(scene); };
  return true;
}

void ExamSession::attach(const std::string& scene) {
  if (!current_ || next_ >= runs_.size() || scene != runs_[next_].level) return;
  // Moving next_ here is also how runHeadless learns that the level loaded.
  const ExamRun run = runs_[next_++];
  Examiner* examiner = attachExaminer(engine_, run, timeLimit, true);
  examiner->onFinished = [this](const ExamReport& report) {
    reports_.push_back(report);
    printReport(out_, report);
    out_.flush();
    // Must come before startNext, which sets it again; cleared afterwards, it would make attach
    // ignore the next level.
    current_ = false;
    if (windowed_) {
      if (startNext())
        engine_.loadScene(runs_[next_].level);
      else {
        summary();
        rt::App::get().quit();
      }
    }
  };
}

int ExamSession::runHeadless() {
  windowed_ = false;
  while (startNext()) {
    const ExamRun run = runs_[next_];
    const size_t at = next_;
    engine_.loadSceneNow(run.level);  // the examiner gets on board as the scene loads
    // An unchanged next_ means attach took no run. It is moved on here, or startNext would prepare
    // the same run again without end.
    if (next_ == at) {
      ++next_;
      unfinished(run, "the scene did not load");
      continue;
    }
    long budget = frameBudget(timeLimit, frameStep);
    // The finish callback clears current_ and so ends the loop; the budget bounds a run whose
    // examiner does not finish.
    for (long f = 0; current_ && f < budget; ++f) engine_.runFrame(frameStep);
    if (current_) unfinished(run, "the examiner never came to an end");
  }
  summary();
  return status();
}

void ExamSession::unfinished(const ExamRun& run, const std::string& why) {
  ExamReport r;
  r.level = run.level;
  r.broken = run.broken;
  r.noviceSeed = run.noviceSeed;
  r.outcome = Outcome::TimedOut;
  r.outcomeCause = why;
  if (r.broken) r.rulesPresent.push_back(*r.broken);  // so that it counts, as a failure
  reports_.push_back(r);
  printReport(out_, r);
  current_ = false;
}

// An empty string means there is nothing to run; otherwise the caller is to load the returned
// scene, which brings attach into play.
std::string ExamSession::beginInWindow() {
  windowed_ = true;
  if (!startNext()) return {};
  return runs_[next_].level;
}

int ExamSession::status() const {
  bool any = false;
  for (const ExamReport& r : reports_) {
    // Inapplicable runs neither pass nor fail; if there are no others, the result is
    // kNothingExamined, not 0.
    if (!r.applicable()) continue;
    any = true;
    if (!r.passed()) return 1;
  }
  return any ? 0 : kNothingExamined;
}

void ExamSession::summary() {
  if (reports_.size() < 2) return;
  int passed = 0, failed = 0;
  out_ << "== summary\n";
  for (const ExamReport& r : reports_) {
    std::string run = r.broken ? "break " + std::string(ruleName(*r.broken)) : "obey";
    if (r.noviceSeed) run = "novice seed " + std::to_string(*r.noviceSeed);
    out_ << "   " << r.level << "  " << run;
    for (size_t pad = run.size(); pad < 20; ++pad) out_ << ' ';
    out_ << r.verdict() << "\n";
    if (!r.applicable()) continue;
    (r.passed() ? passed : failed)++;
  }
  out_ << "   " << passed << " passed, " << failed << " failed\n";
  // The novice's runs, level by level: how many of its learners passed.
  std::vector<std::pair<std::string, std::pair<int, int>>> novice;
  for (const ExamReport& r : reports_) {
    if (!r.noviceSeed) continue;
    // A group opens when the level differs from the previous novice run's, which relies on
    // planNovice adding a level's runs next to each other.
    if (novice.empty() || novice.back().first != r.level) novice.push_back({r.level, {0, 0}});
    novice.back().second.second++;
    if (r.passed()) novice.back().second.first++;
  }
  for (const auto& [level, count] : novice)
    out_ << "   novice " << level << ": " << count.first << " of " << count.second
         << " seeds passed\n";
}

// The command captures runner and engine by reference, so both must outlive its registration.
void addExamineCommand(rt::ScenarioRunner& runner, rt::Engine& engine) {
  runner.addCommand("examine", [&runner, &engine](const std::vector<std::string>& a,
                                                  std::string& error) {
    ExamRun run{engine.activeScene(), std::nullopt};
    float limit = 360;
    for (size_t i = 1; i < a.size(); ++i) {
      if (a[i] == "within" && i + 1 < a.size()) {
        const std::string& text = a[++i];
        char* end = nullptr;
        limit = std::strtof(text.c_str(), &end);
        // Written as !(limit > 0) so that NaN, which strtof accepts, is refused as well.
        if (end == text.c_str() || *end != '\0' || !(limit > 0)) {
          error = "examine ... within SECONDS: \"" + text + "\" is no number of seconds";
          return false;
        }
      } else if (auto rule = parseRule(a[i])) {
        run.broken = rule;
      } else {
        error = "examine [RULE] [within SECONDS]: \"" + a[i] + "\" is neither a rule nor within";
        return false;
      }
    }
    Examiner* examiner = attachExaminer(engine, run, limit, false);
    rt::Handle<Examiner> held = examiner;
    const double step = 1.0 / 50;
    // The handle turns empty if the examiner is destroyed with its scene, so it is tested before
    // each use.
    for (long f = 0, budget = frameBudget(limit, step); held && !held->finished() && f < budget;
         ++f) {
      engine.runFrame(step);
      if (runner.afterFrame) runner.afterFrame();
    }
    if (!held) {
      error = "the examiner's scene went away before the run ended";
      return false;
    }
    std::ostringstream text;
    printReport(text, held->report());
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);) rt::Log::debug(line);
    if (!held->finished() || !held->report().passed()) {
      error = "the examiner's run did not pass: " + held->report().verdict();
      return false;
    }
    return true;
  });
}

}  // namespace exam
