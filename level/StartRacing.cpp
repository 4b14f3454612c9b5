/*
 * Takes a race from the countdown to its result. Waking finds the player's car, the start step
 * holds both cars and starts the countdown, and the end of the countdown releases them. Trigger
 * entries do the rest: a crossing by either tagged car sets the drags, and the first one also sets
 * finished_ and starts the single delay routine that presents a win or a loss.
 */
#include "level/StartRacing.h"

#include "level/GameManager.h"
#include "platform/bodies/bodies.h"
#include "platform/core/log.h"
#include "platform/vehicle/vehicle.h"
#include "util/sceneRefs.h"

namespace {

void setDrag(const rt::Handle<rt::GameObject>& car, float drag) {
  // A missing car, or one without a rigidbody, is passed over, so the other car is still held and
  // released.
  if (rt::GameObject* o = car.get())
    if (auto* body = o->getComponent<rt::Rigidbody>()) body->setDrag(drag);
}

}  // namespace

void StartRacing::awake() {
  // Done on waking because start() already needs Player, both for the drag and for taking away the
  // controls.
  auto* dashboard = rt::findFirst<rt::Dashboard>();
  rt::CarController* car = dashboard ? dashboard->playerCar() : nullptr;
  if (car)
    Player = &car->gameObject();
  else
    rt::Log::error(gameObject().path() +
                   ": StartRacing found no player's car through a dashboard; the race keeps the "
                   "scene's Player");
}

void StartRacing::start() {
  sceneRefs::reportMissing(
      *this, {{"Player", static_cast<bool>(Player)}, {"Player2", static_cast<bool>(Player2)}});
  setDrag(Player, kHeldDrag);
  setDrag(Player2, kHeldDrag);
  holdPlayer();
  startRoutine(countdown(), rt::RoutineOptions::throughPauses());
}

// Drag alone lets a held throttle creep the car over the line: until "Go" the player's car takes
// no input at all.
void StartRacing::holdPlayer() {
  if (rt::GameObject* o = Player.get())
    if (auto* car = o->getComponent<rt::CarController>()) car->canControl = false;
}

// With steps of 1 s, three shows at 1 s, Two at 3 s, One at 5 s and Go at 7 s; the cars are
// released at 8 s, when Go disappears.
rt::Routine StartRacing::countdown() {
  using sceneRefs::setShown;
  setShown(Controls, false);
  setShown(PauseControl, true);
  co_await rt::wait(kCountdownStep);
  setShown(Camera, true);
  setShown(three, true);
  co_await rt::wait(kCountdownStep);
  setShown(three, false);
  co_await rt::wait(kCountdownStep);
  setShown(Two, true);
  co_await rt::wait(kCountdownStep);
  setShown(Two, false);
  co_await rt::wait(kCountdownStep);
  setShown(One, true);
  co_await rt::wait(kCountdownStep);
  setShown(One, false);
  co_await rt::wait(kCountdownStep);
  setShown(Go, true);
  setShown(FireParticle, true);
  co_await rt::wait(kCountdownStep);
  setShown(Go, false);
  setShown(Camera, false);
  setShown(PauseControl, false);
  setShown(Controls, true);
  releaseCars();
  co_await rt::wait(kCountdownStep);
}

void StartRacing::releaseCars() {
  if (rt::GameObject* o = Player.get()) {
    if (auto* car = o->getComponent<rt::CarController>()) {
      // Undoes holdPlayer() and also sets the engine running, which the hold had left alone.
      car->engineRunning = true;
      car->canControl = true;
    } else {
      rt::Log::error(gameObject().path() + ": StartRacing.Player \"" + o->path() +
                     "\" has no car controller to release");
    }
  }
  // Kept outside the controller check, so the drag comes off even when the controls can't be
  // handed over. For an opponent with a RouteDriver this is the starting signal: at its default
  // heldDrag of 1, a drag of 10 means held and 0.05 means free.
  setDrag(Player, kDrivingDrag);
  setDrag(Player2, kDrivingDrag);
}

void StartRacing::onTriggerEnter(rt::Collider& other) {
  // The tag is read from the collider's own object, not from the body it is attached to, so that
  // object must carry the tag.
  const rt::GameObject& crossing = other.gameObject();
  if (crossing.compareTag("Player")) {
    setDrag(Player, kHeldDrag);
    setDrag(Player2, kOpponentBrakedDrag);
    if (!finished_) {
      // Set at the crossing rather than when the panel shows; otherwise a second car arriving
      // within the 2 s delay would start the other result too.
      finished_ = true;
      startRoutine(winDelay(), rt::RoutineOptions::throughPauses());
    }
  }
  if (crossing.compareTag("Player1")) {
    setDrag(Player, kHeldDrag);
    setDrag(Player2, kHeldDrag);
    if (!finished_) {
      finished_ = true;
      startRoutine(lossDelay(), rt::RoutineOptions::throughPauses());
    }
  }
}

rt::Routine StartRacing::winDelay() {
  co_await rt::wait(kResultDelay);
  sceneRefs::setShown(winPanel, true);
  // A won race is a completed level like a parked car: it pays the level reward and offers the
  // next level. A lost one only shows its panel, whose buttons restart or leave.
  if (GameManager* level = GameManager::instance.get()) level->onLevelComplete();
}

rt::Routine StartRacing::lossDelay() {
  co_await rt::wait(kResultDelay);
  // As behind the level's own end panels, the driving controls go away with the lost race.
  sceneRefs::setShown(Controls, false);
  sceneRefs::setShown(LossPanel, true);
}

RT_REFLECT(StartRacing, rt::Component) {
  t.field("three", &StartRacing::three);
  t.field("Two", &StartRacing::Two);
  t.field("One", &StartRacing::One);
  t.field("Go", &StartRacing::Go);
  t.field("winPanel", &StartRacing::winPanel);
  t.field("LossPanel", &StartRacing::LossPanel);
  t.field("FireParticle", &StartRacing::FireParticle);
  t.field("Controls", &StartRacing::Controls);
  t.field("Camera", &StartRacing::Camera);
  t.field("PauseControl", &StartRacing::PauseControl);
  t.field("Player", &StartRacing::Player);
  t.field("Player2", &StartRacing::Player2);
  t.readOnly("finished", &StartRacing::finished);
}
