/*
 * Moves the probe along at its set speed and registers its fields and operations by name, so that
 * scenes and on-screen controls can reach them.
 */
#include "probe.h"

#include "platform/core/time.h"

namespace rt::desktop::test {

void FrontProbe::update() {
  // Scaled by the frame's time, so the frame rate doesn't change the pace.
  if (speed != 0) transform().translate({0, 0, speed * Time::deltaTime()}, true);
}

}  // namespace rt::desktop::test

using rt::desktop::test::FrontProbe;
RT_REFLECT(FrontProbe, rt::Component) {
  t.field("speed", &FrontProbe::speed);
  t.field("name", &FrontProbe::name);
  t.op("seatBeltDone", &FrontProbe::seatBeltDone);
  t.op("otherButton", &FrontProbe::otherButton);
  t.op("Pause", &FrontProbe::Pause);
  t.op("pointerDown", &FrontProbe::pointerDown);
  t.op("pointerUp", &FrontProbe::pointerUp);
  t.op("mouseDown", &FrontProbe::mouseDown);
  t.op("mouseUp", &FrontProbe::mouseUp);
  t.op("bump", &FrontProbe::bump);
  t.op("setValue", &FrontProbe::setValue);
  t.op("setName", &FrontProbe::setName);
}
