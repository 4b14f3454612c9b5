/*
 * Turns the object from angles read once at start, overwriting outside rotation changes every
 * frame.
 */
#include "util/Rotate.h"

#include "platform/core/time.h"

void Rotate::start() {
  angle = transform().eulerAngles();
}

void Rotate::update() {
  angle.y += kDegreesPerSecond * rt::Time::deltaTime();
  transform().setEulerAngles(angle);
}

RT_REFLECT(Rotate, rt::Component) {}
