#include "rules/checkPoints.h"

#include "platform/bodies/bodies.h"
#include "util/sceneRefs.h"

void checkPoints::start() {
  // The last element of a chain has no next one; without its own object it would fire on
  // every entry.
  sceneRefs::reportMissing(*this, {{"thisObject", static_cast<bool>(thisObject)}});
}

void checkPoints::onTriggerEnter(rt::Collider& other) {
  if (!other.gameObject().compareTag("Player") || completed) return;
  sceneRefs::setShown(thisObject, false);
  sceneRefs::setShown(otherObject, true);
  if (!runTimeArrowShow) return;
  for (const auto& arrow : oldArrows) sceneRefs::setShown(arrow, false);
  for (const auto& arrow : newArrows) sceneRefs::setShown(arrow, true);
}

RT_REFLECT(checkPoints, rt::Component) {
  t.field("thisObject", &checkPoints::thisObject);
  t.field("otherObject", &checkPoints::otherObject);
  t.field("completed", &checkPoints::completed);
  t.field("runTimeArrowShow", &checkPoints::runTimeArrowShow);
  t.field("oldArrows", &checkPoints::oldArrows);
  t.field("newArrows", &checkPoints::newArrows);
}
