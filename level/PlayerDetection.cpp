#include "level/PlayerDetection.h"

#include "level/GameManager.h"
#include "platform/bodies/bodies.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/vehicle/vehicle.h"

namespace {

// What the failed panel says about a crash: the cones of road works in a lane, or the barriers
// that close a street.
std::string crashCause(const rt::GameObject& hurdle) {
  for (const rt::GameObject* o = &hurdle; o; o = o->parent())
    if (o->name().starts_with("Cone")) return "You hit the road works cones";
  return "You hit the barrier";
}

}  // namespace

void PlayerDetection::start() {
  instance = this;
}

void PlayerDetection::setCameraView(float minFov, float maxFov) {
  rt::GameObject* o = cam.get();
  auto* chase = o ? o->getComponent<rt::ChaseCamera>() : nullptr;
  if (!chase) return;
  chase->thirdPersonMinFov = minFov;
  chase->thirdPersonMaxFov = maxFov;
}

void PlayerDetection::onCollisionEnter(const rt::Collision& collision) {
  rt::GameObject* other = collision.gameObject.get();
  if (!other || !other->compareTag("hurdle")) return;
  if (GameManager* level = GameManager::instance.get()) level->failedBecause(crashCause(*other));
  rt::Time::setTimeScale(kCrashTimeScale);
  if (auto* chase = rt::findFirst<rt::ChaseCamera>())
    cam = &chase->gameObject();
  else
    rt::Log::error("car \"" + gameObject().path() + "\" hit \"" + other->path() +
                   "\" in a scene without a chase camera");
  setCameraView(kCrashFov, kCrashFov);
  // The pause hides the car, and the failure must still come once the game runs again.
  startRoutine(LevelFailed(), rt::RoutineOptions{.survivesHide = true, .name = "LevelFailed"});
}

rt::Routine PlayerDetection::LevelFailed() {
  co_await rt::wait(kCrashSeconds);
  if (GameManager* level = GameManager::instance.get()) {
    level->onLevelFailed();
    setCameraView(kDrivingMinFov, kDrivingMaxFov);
  }
}

void PlayerDetection::onTriggerEnter(rt::Collider& other) {
  // "Coin", "cinematic", "finishRotate", "carStop", "GameFail", "checkpoint" and the rest are
  // other scripts' business.
  if (other.gameObject().compareTag("LevelComplete")) completed = true;
}

rt::Routine PlayerDetection::LevelComplete() {
  co_await rt::wait(kCompleteSeconds);
  if (GameManager* level = GameManager::instance.get()) level->onLevelComplete();
}

RT_REFLECT(PlayerDetection, rt::Component) {
  t.staticField("instance", &PlayerDetection::instance);
  t.field("cam", &PlayerDetection::cam);
  t.field("nosParticle", &PlayerDetection::nosParticle);
  t.readOnly("completed", &PlayerDetection::isCompleted);
  t.routine("LevelFailed", &PlayerDetection::LevelFailed);
  t.routine("LevelComplete", &PlayerDetection::LevelComplete);
}
