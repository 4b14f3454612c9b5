/*
 * Records the latest component to wake in the shared `instance`, then shows child 0 on start;
 * other children are left alone, and a childless object logs an error instead.
 */
#include "util/ActivateObject.h"

#include "platform/core/log.h"

void ActivateObject::awake() {
  instance = this;
}

void ActivateObject::start() {
  activateObject();
}

void ActivateObject::activateObject() {
  if (gameObject().childCount() == 0) {
    rt::Log::error("ActivateObject on \"" + gameObject().path() + "\": the object has no child");
    return;
  }
  gameObject().child(0)->setActive(true);
}

RT_REFLECT(ActivateObject, rt::Component) {
  t.staticField("instance", &ActivateObject::instance);
  t.op("activateObject", &ActivateObject::activateObject);
}
