/*
 * Drives the player's car through a level from code and records what the level shows until the run
 * has an outcome. update() first waits for a car through takeTheWheel(), then watches alerts,
 * contacts and the level's panels and presses buttons, while fixedUpdate() turns the planner's
 * intent into throttle, brake and steering. The two meet in shared state: the wanted indicator
 * goes from the physics step to update(), and fines, crashes and post touches seen in update() go
 * back to the planner. Once there is an outcome the car is braked, and finish() later hands it
 * back and reports. Run times are game time; waits for buttons and panels are real time.
 */
#include "examiner/Examiner.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "data/PrefKeys.h"
#include "examiner/CarContacts.h"
#include "examiner/Planner.h"
#include "level/GameManager.h"
#include "level/StartRacing.h"
#include "level/carParking.h"
#include "level/gamePlayManager.h"
#include "platform/bodies/bodies.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"

using exam::EventKind;
using exam::Outcome;
using exam::Rule;

namespace {

constexpr double kNoCarSeconds = 3;   // real time to wait for a car to drive
constexpr double kButtonSeconds = 3;  // real time a control may stay out of reach
constexpr double kTutorialReadSeconds = 0.4;
// Real seconds that must pass between two presses of the indicator, counted from the last press
// whether or not it took effect.
constexpr double kIndicatorRepress = 0.3;

// Free to drive off: engine on, controls on, not held in place by a high drag (the race start).
bool drivable(const rt::CarController* car) {
  if (!car || !car->engineRunning || !car->canControl) return false;
  const auto* body = car->gameObject().getComponent<rt::Rigidbody>();
  // A drag of 1 or more means the car is being held; a car without a Rigidbody cannot be held this
  // way and passes.
  return !body || body->drag() < 1;
}

bool within(const rt::GameObject* o, const rt::GameObject* root) {
  // The walk begins at the object itself, so a button sitting on the root counts as within it.
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

}  // namespace

Examiner::Examiner() = default;
Examiner::~Examiner() = default;

void Examiner::start() {
  // Two clocks start here: game time for the times in the report, real time for giving up when no
  // car turns up or game time hardly moves.
  startGame_ = rt::Time::time();
  startReal_ = rt::Time::realtime();
  // A name filled in beforehand is kept.
  if (report_.level.empty()) report_.level = rt::engine().activeScene();
  if (!breakRule.empty()) {
    report_.broken = exam::parseRule(breakRule);
    if (!report_.broken)
      rt::Log::error("examiner on \"" + report_.level + "\": there is no rule \"" + breakRule +
                     "\" to break; obeying every rule instead");
  }
  // The baseline for the whole run: cash above it later counts as completion, and finish() reports
  // the difference, so it has to be read before the level pays anything.
  startCash_ = rt::Prefs::getInt(PrefKeys::Cash);
  // When set, the variable replaces traceEvery; text that is not a number reads as 0, which turns
  // the trace off.
  if (const char* every = std::getenv("ROADTEST_EXAMINER_TRACE"); every && *every)
    traceEvery = static_cast<float>(std::atof(every));
}

double Examiner::now() const {
  return rt::Time::time() - startGame_;
}

void Examiner::event(EventKind kind, std::optional<Rule> rule, std::string text) {
  report_.events.push_back(exam::ExamEvent{now(), kind, rule, std::move(text)});
}

// The car becomes the examiner's once the level has found it: a car driven from code no longer
// counts as player-driven, so a conduct holder still looking would take another car for it.
void Examiner::takeTheWheel() {
  rt::CarController* car = nullptr;
  if (GameManager* level = GameManager::instance.get())
    if (rt::GameObject* o = level->car.get()) car = o->getComponent<rt::CarController>();
  if (!car) car = rt::findPlayerCar();
  gamePlayManager* conduct = rt::findFirst<gamePlayManager>();
  if (!car || (conduct && !conduct->activePlayer)) {
    // Returning with driving_ still false makes update() try again next frame, so a level may take
    // up to 3 real seconds to produce its car before the run ends as timed out.
    if (rt::Time::realtime() - startReal_ > kNoCarSeconds) {
      rt::Log::error("examiner on \"" + report_.level + "\": no car to drive");
      event(EventKind::Note, std::nullopt, "no car to drive in this scene");
      report_.outcome = Outcome::TimedOut;
      report_.outcomeCause = "no car";
      finish();
    }
    return;
  }
  if (conduct && conduct->activePlayer.get() != car)
    rt::Log::error("examiner on \"" + report_.level + "\": the level judges \"" +
                   conduct->activePlayer->gameObject().path() + "\" but the examiner drives \"" +
                   car->gameObject().path() + "\"");
  car_ = car;
  // The map has to be read before the next two steps, as both the list of rules present and the
  // planner are made from it.
  map_.read(rt::engine(), car);
  report_.rulesPresent = map_.rulesPresent();
  planner_ = std::make_unique<exam::Planner>(map_, report_.broken, levelJustLoaded, now());
  car->playerControlled = false;
  report_.noviceSeed = noviceSeed;
  if (noviceSeed) {
    novice_.emplace(*noviceSeed);
    // The learner's limits replace the planner's own settings, so they can only be applied once
    // the planner exists.
    planner_->lookAheadMetres = exam::Novice::kSeesMetres;
    planner_->townKmh = novice_->style().townKmh;
    planner_->raceKmh = novice_->style().raceKmh;
    planner_->bendShare = novice_->style().bendShare;
    // Late on the pedals and slower away, the learner needs more green to be sure of a light.
    planner_->lightMargin = 2.5f + novice_->style().reactionSeconds;
    // Steering is aimed further ahead to make up for the delay: a reaction time of 0.4 s gives a
    // lead of 0.55 s, and a light margin of 2.9 above.
    pilot_.leadSeconds = novice_->style().reactionSeconds + 0.15f;
    car->rampCodeSteering = true;  // its keys go through the ramp, as a player's do
  }
  contacts_ = car->gameObject().addComponent<CarContacts>();
  for (rt::ChaseCamera* cam : rt::engine().findAll<rt::ChaseCamera>(true))
    if (!cam->target) cam->target = &car->gameObject();
  // Alerts already showing now are remembered as shown, so that watchAlerts() reports only those
  // that appear during the run. Entry i belongs to map_.alerts[i], and the two must stay in step.
  for (const auto& alert : map_.alerts) alertShown_.push_back(alert.object->activeSelf());
  if (carParking* judge = map_.parking.get()) touches_ = judge->count;
  // Driving off unbelted is the seat-belt rule's break; without the rule there is nothing to do.
  beltFastened_ = !conduct || !map_.has(Rule::SeatBelt) || report_.broken == Rule::SeatBelt;
  driving_ = true;
  if (!report_.applicable()) finish();  // nothing on this level to break: no run to make
}

exam::CarState Examiner::carState() const {
  exam::CarState s;
  rt::CarController* car = car_.get();
  const rt::Transform& t = car->transform();
  s.position = exam::flat(t.position());
  s.forward = exam::flat(t.forward()).normalized();
  // Up cross forward points right: for forward (0, 0, 1) it gives (1, 0, 0).
  s.right = rt::cross(rt::Vec3::up(), s.forward);
  s.kmh = car->forwardSpeedKmh();
  s.box = exam::footprintOf(car->gameObject());
  // The footprint's B axis is the box's own z and its A axis the box's x, so length and width come
  // out right only for a car whose box points along its z.
  s.halfLength = s.box.halfB;
  s.halfWidth = s.box.halfA;
  return s;
}

void Examiner::fixedUpdate() {
  rt::CarController* car = car_.get();
  if (!driving_ || finished_ || !car) return;
  // update() keeps watching for a moment after the outcome, so the car is held on full brake here
  // until finish() releases it.
  if (report_.outcome != Outcome::Running || !car->gameObject().live()) {
    car->throttleInput = 0;
    car->brakeInput = 1;
    car->steerInput = 0;
    return;
  }
  assert(planner_ && "driving without a plan");
  exam::CarState state = carState();
  exam::Intent intent = planner_->plan(state, now());
  // Only stored here; useControls() presses the button in a later update().
  wantLeft_ = intent.leftIndicator;
  float want = intent.wantKmh;
  // The plan is still made while the car cannot go or the belt is open, but the pilot is asked for
  // a standstill.
  if (!car->engineRunning || !car->canControl || !beltFastened_) want = 0;
  // The pilot aims the wheels in degrees; full steering gives what the car allows at its speed.
  pilot_.maxSteerDeg = std::max(1.0f, car->steerLimitDeg());
  exam::Controls c = intent.override ? *intent.override
                                     : pilot_.step(state, intent.path, want, rt::Time::kFixedStep,
                                                   intent.keepSpeed);
  if (novice_) {
    // The pilot's own target can only lower the learner's: with 50 wanted and the pilot down to
    // 30, the learner aims for 30.
    float pilotWant = intent.override ? want : std::min(want, pilot_.lastWantKmh());
    c = novice_->step(c, pilotWant, state.kmh, car->rampedSteer(), rt::Time::kFixedStep);
  }
  car->throttleInput = c.throttle;
  car->brakeInput = c.brake;
  car->steerInput = c.steer;
  car->handbrakeInput = false;
  if (traceEvery > 0 && now() >= nextTrace_) {
    // Counted from the line just written, so a late line shifts the later ones instead of causing
    // a burst.
    nextTrace_ = now() + traceEvery;
    trace(state, intent, c);
  }
}

void Examiner::trace(const exam::CarState& car, const exam::Intent& intent,
                     const exam::Controls& c) {
  char line[256];
  std::snprintf(line, sizeof line,
                "examiner %.2f s: at (%.1f, %.1f) %.1f km/h, want %.1f; throttle %.2f brake %.2f "
                "steer %.2f; line",
                now(), car.position.x, car.position.z, car.kmh, intent.wantKmh, c.throttle, c.brake,
                c.steer);
  std::string text = line;
  // Point 0 is left out, and at most the next four points of the path are written.
  for (size_t i = 1; i < intent.path.points.size() && i < 5; ++i) {
    std::snprintf(line, sizeof line, " (%.1f, %.1f)", intent.path.points[i].x,
                  intent.path.points[i].z);
    text += line;
  }
  rt::Log::debug(text);
}

void Examiner::update() {
  if (finished_) return;
  if (!driving_) {
    takeTheWheel();
    if (!driving_ || finished_) return;
  }
  // Alerts and contacts are read before the outcome, because watchOutcome() looks at the crashes
  // already in the report to name the cause of a failure.
  watchAlerts();
  watchCar();
  if (report_.outcome == Outcome::Running) {
    useControls();
    closeTutorial();
  }
  for (std::string& line : planner_->takeNotes()) event(EventKind::Note, std::nullopt, line);
  watchOutcome();
}

void Examiner::watchAlerts() {
  for (size_t i = 0; i < map_.alerts.size(); ++i) {
    const exam::AlertRole& role = map_.alerts[i];
    const rt::GameObject* alert = role.object.get();
    // An alert object that is gone counts as hidden.
    bool shown = alert && alert->activeSelf();
    if (shown && !alertShown_[i]) {
      event(role.reward ? EventKind::Reward : EventKind::Fine, role.rule, alert->name());
      // Rewards are only recorded; a fine is also passed to the planner.
      if (!role.reward) planner_->fineShown(role.rule);
    }
    alertShown_[i] = shown;
  }
}

void Examiner::watchCar() {
  if (CarContacts* contacts = contacts_.get())
    for (const CarContacts::Contact& c : contacts->take())
      if (c.tag == "hurdle") {
        // One crash is often several contacts in a row: one line for them.
        if (c.path == lastCrash_ && c.time - lastCrashTime_ < 1) continue;
        lastCrash_ = c.path;
        // The time moves only when a crash is written down, so contacts with one hurdle at 0, 0.6
        // and 1.2 s give two lines, at 0 and 1.2 s.
        lastCrashTime_ = c.time;
        event(EventKind::Crash, Rule::Hurdle, "hit " + c.path);
        planner_->crashed();
      }
  if (carParking* judge = map_.parking.get(); judge && judge->count != touches_) {
    // The judge's count is compared with the last one seen, so a count that rises by two within a
    // frame gives one event carrying the new total.
    touches_ = judge->count;
    event(EventKind::Touch, Rule::Posts, "touch " + std::to_string(touches_) + " counted");
    planner_->touchedPost(now());
  }
  if (pilot_.backOffs() != backOffsNoted_) {
    // The pilot only counts its manoeuvres; remembering the last count turns each change into a
    // single note.
    backOffsNoted_ = pilot_.backOffs();
    event(EventKind::Note, std::nullopt, "stuck: backed off");
  }
  if (pilot_.turnArounds() != turnAroundsNoted_) {
    turnAroundsNoted_ = pilot_.turnArounds();
    event(EventKind::Note, std::nullopt, "turning round: the route lies behind");
  }
}

// Clicks the first live button bound to `operation` (below `within` when given).
bool Examiner::press(std::string_view operation, rt::GameObject* root) {
  for (rt::Button* button : rt::engine().findAll<rt::Button>()) {
    if (root && !within(&button->gameObject(), root)) continue;
    for (const rt::Action& action : button->onClick)
      if (action.opName == operation) {
        // A button that refuses the click does not end the search: the break below leaves only
        // this button's actions, and the next button is tried.
        if (button->click()) return true;
        break;
      }
  }
  return false;
}

void Examiner::useControls() {
  gamePlayManager* conduct = map_.conduct.get();
  double real = rt::Time::realtime();
  rt::CarController* car = car_.get();

  // The button is tried every frame, and fixedUpdate() keeps the wanted speed at 0 until the belt
  // is fastened. If the car is free from 10 s on and no button takes the click, the conduct holder
  // is called directly just after 13 s.
  if (!beltFastened_ && conduct && report_.broken != Rule::SeatBelt) {
    if (press("seatBeltDone")) {
      beltFastened_ = true;
      event(EventKind::Note, std::nullopt, "seat belt fastened");
    } else if (beltTriedSince_ < 0 || !drivable(car)) {
      // While the car is held (a race's countdown hides the controls), there is time.
      beltTriedSince_ = real;
    } else if (real - beltTriedSince_ > kButtonSeconds) {
      conduct->seatBeltDone();
      beltFastened_ = true;
      event(EventKind::Note, std::nullopt,
            "seat belt fastened (no seat-belt button within reach: through the conduct holder)");
    }
  }

  // The wish is compared with the conduct holder's own flag, so a press that changed nothing is
  // repeated once the pause is over.
  if (conduct && conduct->leftIndicatorOn != wantLeft_ &&
      real - lastIndicatorPress_ > kIndicatorRepress) {
    lastIndicatorPress_ = real;
    if (!press("leftIndicatorActive")) conduct->leftIndicatorActive();
    if (conduct->leftIndicatorOn) event(EventKind::Note, std::nullopt, "left indicator on");
  }

  // Asked once per run whether or not a button answers, and not at all on levels with a race.
  if (car && !car->engineRunning && map_.races.empty() && !engineAsked_) {
    engineAsked_ = true;
    event(EventKind::Note, std::nullopt,
          press("startEngine") ? "engine started" : "the engine is off and no button starts it");
  }
}

void Examiner::closeTutorial() {
  rt::GameObject* open = nullptr;
  for (const auto& panel : map_.tutorials)
    if (panel && panel->live()) open = panel.get();
  if (!open) {
    tutorialSeen_ = -1;
    return;
  }
  double real = rt::Time::realtime();
  // The first sighting only starts the clock, so the panel stays open for at least 0.4 real
  // seconds before it is closed.
  if (tutorialSeen_ < 0) {
    tutorialSeen_ = real;
    event(EventKind::Note, Rule::Indicator, "indicator tutorial shown");
    return;
  }
  if (real - tutorialSeen_ < kTutorialReadSeconds) return;
  // The search is limited to the open panel, so that a button with the same operation elsewhere is
  // not clicked instead.
  if (!press("leftRightTutorialClose", open))
    if (gamePlayManager* conduct = map_.conduct.get()) conduct->leftRightTutorialClose(open);
  // If the panel is still open next frame, it is noted and timed afresh.
  tutorialSeen_ = -1;
}

void Examiner::watchOutcome() {
  // The outcome is settled, but update() goes on recording for kLingerSeconds, so an alert shown
  // just after the end still reaches the report.
  if (report_.outcome != Outcome::Running) {
    if (rt::Time::realtime() - endReal_ >= kLingerSeconds) finish();
    return;
  }
  GameManager* level = map_.level.get();
  bool completed = level && level->levelCompletePanel && level->levelCompletePanel->activeSelf();
  // A rise in cash is enough by itself, for levels that show no completion panel.
  completed = completed || rt::Prefs::getInt(PrefKeys::Cash) > startCash_;
  bool failed = level && level->levelFailedPanel && level->levelFailedPanel->activeSelf();
  bool lost = false;
  bool won = false;
  for (const auto& race : map_.races) {
    if (race && race->LossPanel && race->LossPanel->activeSelf()) lost = true;
    if (race && race->winPanel && race->winPanel->activeSelf()) won = true;
  }
  carParking* judge = map_.parking.get();
  // Completion is tested first, so it wins when a failure shows in the same frame.
  if (completed) {
    report_.outcome = Outcome::Completed;
    report_.outcomeCause = judge && judge->isCompleted() ? "parked in the bay"
                           : won                         ? "won the race"
                                                         : "the level's end";
  } else if (failed || lost) {
    report_.outcome = Outcome::Failed;
    if (lost)
      report_.outcomeCause = "lost the race";
    else if (report_.count(EventKind::Crash) > 0)
      report_.outcomeCause = "crashed into a hurdle";
    else if (judge && judge->isFailed())
      report_.outcomeCause = "touched the posts three times";
  } else if (now() > timeLimit || rt::Time::realtime() - startReal_ > 4.0 * timeLimit + 60) {
    // The real-time limit ends a run whose game clock is slow or stopped: with 360 s of game time
    // it is 4 x 360 + 60 = 1500 real seconds.
    report_.outcome = Outcome::TimedOut;
    report_.outcomeCause =
        "no outcome after " + std::to_string(static_cast<int>(timeLimit)) + " s of game time";
  }
  if (report_.outcome != Outcome::Running) {
    // Taken now rather than in finish(), so the linger does not count towards the run's time.
    report_.outcomeTime = now();
    endReal_ = rt::Time::realtime();
  }
}

void Examiner::finish() {
  report_.cashPaid = rt::Prefs::getInt(PrefKeys::Cash) - startCash_;
  // There may be no car, either because none was found or because it has gone since.
  if (rt::CarController* car = car_.get()) {
    car->throttleInput = 0;
    car->brakeInput = 0;
    car->steerInput = 0;
    car->playerControlled = true;
  }
  // Set before the callback, so that code called from it already sees finished() as true.
  finished_ = true;
  if (onFinished) onFinished(report_);
}

// Only these members can be reached by name; the novice's seed and the callback have to be set
// from code.
RT_REFLECT(Examiner, rt::Component) {
  t.field("breakRule", &Examiner::breakRule);
  t.field("timeLimit", &Examiner::timeLimit);
  t.readOnly("finished", &Examiner::finished);
}
