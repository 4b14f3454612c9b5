// The driving examiner: a driver in code that takes the player's car through the level it is
// attached to, on the car's own throttle, brake and steering, pressing the same seat-belt,
// indicator and tutorial buttons a player would. It obeys every rule, or breaks the one it is
// told to, and writes down every reward and fine alert the level shows, with its time, until the
// level is completed, failed or takes too long. It never completes the level or shows an alert
// itself; the level's own scripts judge.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "examiner/ExamReport.h"
#include "examiner/LevelMap.h"
#include "examiner/Novice.h"
#include "examiner/Pilot.h"
#include "platform/core/engine.h"
#include "platform/vehicle/vehicle.h"

class CarContacts;
namespace exam {
class Planner;
struct Intent;
}  // namespace exam

class Examiner : public rt::Component {
 public:
  static constexpr double kLingerSeconds = 0.5;  // real time watched after the outcome

  std::string breakRule;  // a rule name of exam::allRules(); empty obeys every rule
  // Set: the novice drives, as the learner of this seed (see Novice.h), seeing the route only as
  // far as the screen shows it.
  std::optional<uint32_t> noviceSeed;
  float timeLimit = 360;  // seconds of game time before the run counts as timed out
  // True when attached in the frame its level loaded: the signals' phases then tell their
  // timing from the start.
  bool levelJustLoaded = false;
  // Seconds of game time between lines of the drive on the debug log; 0 writes none. The
  // environment's ROADTEST_EXAMINER_TRACE sets it for every examiner.
  float traceEvery = 0;
  // Told once, when the report is complete.
  std::function<void(const exam::ExamReport&)> onFinished;

  Examiner();
  ~Examiner() override;

  void start() override;
  void update() override;
  void fixedUpdate() override;

  bool finished() const { return finished_; }
  const exam::ExamReport& report() const { return report_; }
  const exam::LevelMap& levelMap() const { return map_; }

 private:
  exam::LevelMap map_;
  exam::ExamReport report_;
  exam::Pilot pilot_;
  std::unique_ptr<exam::Planner> planner_;
  std::optional<exam::Novice> novice_;
  rt::Handle<rt::CarController> car_;
  rt::Handle<CarContacts> contacts_;
  bool driving_ = false;
  bool finished_ = false;
  double startGame_ = 0, startReal_ = 0, endReal_ = 0;
  int startCash_ = 0;
  std::vector<bool> alertShown_;
  int touches_ = 0;
  bool beltFastened_ = false;
  double beltTriedSince_ = -1;
  double lastIndicatorPress_ = -1e9;
  double tutorialSeen_ = -1;
  bool wantLeft_ = false;
  bool engineAsked_ = false;
  int backOffsNoted_ = 0, turnAroundsNoted_ = 0;
  double nextTrace_ = 0;
  std::string lastCrash_;
  double lastCrashTime_ = -1e9;

  void trace(const exam::CarState& car, const exam::Intent& intent, const exam::Controls& c);

  void takeTheWheel();
  exam::CarState carState() const;
  double now() const;
  void event(exam::EventKind kind, std::optional<exam::Rule> rule, std::string text);

  void watchAlerts();
  void watchCar();
  void useControls();
  void closeTutorial();
  bool press(std::string_view operation, rt::GameObject* within = nullptr);
  void watchOutcome();
  void finish();
};
