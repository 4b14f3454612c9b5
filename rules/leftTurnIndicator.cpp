/*
 * Reacts to the player's car in one of two ways, then moves the route on by showing nextObject and
 * hiding thisObject. With leftIndicatorTutorial set it slows game time and shows the panel;
 * otherwise it calls checkIndicator on the gamePlayManager, provided the check is set and a
 * manager exists.
 */
#include "rules/leftTurnIndicator.h"

#include "level/gamePlayManager.h"
#include "platform/bodies/bodies.h"
#include "platform/core/time.h"
#include "util/sceneRefs.h"

void leftTurnIndicator::start() {
  // The last element of a chain has no next one; without its own object it would fire on
  // every entry.
  sceneRefs::reportMissing(*this, {{"thisObject", static_cast<bool>(thisObject)}});
  // The panel is used only in teaching mode, so its absence matters only there.
  if (leftIndicatorTutorial)
    sceneRefs::reportMissing(*this, {{"tutorialPanel", static_cast<bool>(tutorialPanel)}});
}

void leftTurnIndicator::onTriggerEnter(rt::Collider& other) {
  if (!other.gameObject().compareTag("Player") || final) return;
  if (leftIndicatorTutorial) {
    sceneRefs::setShown(nextObject, true);
    // At 0.15, ten real seconds pass as 1.5 seconds of game time until the scale is set again.
    rt::Time::setTimeScale(kTutorialTimeScale);
    sceneRefs::setShown(tutorialPanel, true);
    sceneRefs::setShown(thisObject, false);
    return;
  }
  if (leftIndicatorCheck)
    if (gamePlayManager* conduct = gamePlayManager::instance.get()) conduct->checkIndicator();
  sceneRefs::setShown(nextObject, true);
  sceneRefs::setShown(thisObject, false);
}

RT_REFLECT(leftTurnIndicator, rt::Component) {
  t.field("thisObject", &leftTurnIndicator::thisObject);
  t.field("nextObject", &leftTurnIndicator::nextObject);
  t.field("leftIndicatorTutorial", &leftTurnIndicator::leftIndicatorTutorial);
  t.field("tutorialPanel", &leftTurnIndicator::tutorialPanel);
  t.field("leftIndicatorCheck", &leftTurnIndicator::leftIndicatorCheck);
  t.field("final", &leftTurnIndicator::final);
}
