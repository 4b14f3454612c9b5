/*
 * Turns the car's contacts into one of two endings. Post touches raise a counter, with oneTime
 * closing it during the cool-down, while the bay's trigger sets completed. Each ending blocks the
 * other: touches are ignored once completed is set, and the bay is ignored once failed is set. The
 * chosen ending then waits in its own routine before it reports to the GameManager.
 */
#include "level/carParking.h"

#include <string>

#include "level/GameManager.h"
#include "platform/audio/audio.h"
#include "platform/bodies/bodies.h"
#include "platform/core/log.h"
#include "platform/core/look.h"

void carParking::onCollisionEnter(const rt::Collision& collision) {
  rt::GameObject* post = collision.gameObject.get();
  if (!post || !post->compareTag("probe") || completed || oneTime) return;
  ++count;
  showCount();
  // Tested for equality because touches are still counted after the failure: a fourth one must not
  // start a second blink timer and a second failure.
  if (count == kTouchesToFail) {
    failed = true;
    invokeRepeating("colorChanging", kFirstBlink, kBlinkPeriod);
    collisionName = post;
    colorCondition = true;
    startRoutine("LevelFailPanel", rt::RoutineOptions::throughPauses());
  }
  startRoutine(coolDown(), rt::RoutineOptions::throughPauses());
}

void carParking::showCount() {
  GameManager* level = GameManager::instance.get();
  rt::Label* text = level ? level->collisionText.get() : nullptr;
  // Without a label only the display is lost; the touch is already counted and judging goes on.
  if (text)
    text->text = std::to_string(count);
  else
    rt::Log::error(gameObject().path() + ": carParking has no GameManager.collisionText to show " +
                   "touch " + std::to_string(count) + " on");
}

rt::Routine carParking::coolDown() {
  oneTime = true;
  co_await rt::wait(kTouchCoolDown);
  oneTime = false;
}

void carParking::colorChanging() {
  if (!colorCondition) return;
  rt::GameObject* post = collisionName.get();
  // A post built from parts carries its look on a child (a body, a band): the post's own
  // renderer when it has one, else the first one below it. Hidden parts count too: the level
  // is hidden behind the failed panel while the post goes on blinking.
  auto* look = post ? post->getComponentInChildren<rt::Renderer>(/*includeHidden=*/true) : nullptr;
  if (!look) {
    // Logged once, since the repeating call would otherwise write it every 0.5 s.
    if (!reportedNoRenderer_ && post)
      rt::Log::error(gameObject().path() + ": the touched post \"" + post->path() +
                     "\" has no renderer to blink");
    reportedNoRenderer_ = true;
    return;
  }
  look->material = repeatable ? blink1 : blink;
  repeatable = !repeatable;
}

rt::Routine carParking::LevelFailPanel() {
  co_await rt::wait(kFailDelay);
  if (GameManager* level = GameManager::instance.get()) level->onLevelFailed();
}

void carParking::onTriggerEnter(rt::Collider& other) {
  // A car that rolls into the bay during the 2 s before the failed panel has already lost.
  if (!other.gameObject().compareTag("finish") || failed || completed) return;
  // Set before the level is looked up, so that without a GameManager the error is logged on the
  // first entry and not on later ones.
  completed = true;
  GameManager* level = GameManager::instance.get();
  if (!level) {
    rt::Log::error(gameObject().path() +
                   ": carParking reached the bay in a scene without a "
                   "GameManager; the level cannot complete");
    return;
  }
  level->ActiveConfetti();
  if (rt::AudioSource* party = level->party.get()) party->playOneShot(level->fireworks);
  startRoutine("LevelComplete", rt::RoutineOptions::throughPauses());
}

rt::Routine carParking::LevelComplete() {
  co_await rt::wait(kCompleteDelay);
  // Looked up again after the 5 s wait, as the level found at the trigger may be gone by then.
  if (GameManager* level = GameManager::instance.get()) {
    level->offConfetti();
    level->onLevelComplete();
  }
}

RT_REFLECT(carParking, rt::Component) {
  t.field("count", &carParking::count);
  t.field("collisionName", &carParking::collisionName);
  t.field("colorCondition", &carParking::colorCondition);
  t.field("repeatable", &carParking::repeatable);
  t.field("blink", &carParking::blink);
  t.field("blink1", &carParking::blink1);
  // The contact handlers start this and the two routines below by these strings, so a rename must
  // be made in both places.
  t.op("colorChanging", &carParking::colorChanging);
  t.routine("LevelFailPanel", &carParking::LevelFailPanel);
  t.routine("LevelComplete", &carParking::LevelComplete);
  t.readOnly("completed", &carParking::isCompleted);
  t.readOnly("failed", &carParking::isFailed);
}
