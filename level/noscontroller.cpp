/*
 * Turns a press and release of the boost button into changes to the camera, gas pedal, car effect
 * and engine pull. The press starts all of them and sets nos, which tells update whether to drain
 * or refill the gauge. The release undoes them, and so partly does hiding the object.
 */
#include "level/noscontroller.h"

#include "level/PlayerDetection.h"
#include "platform/core/look.h"
#include "platform/core/time.h"

void noscontroller::awake() {
  instance = this;
}

void noscontroller::zoom(const char* trigger) {
  if (rt::GameObject* rig = _driveCam.get())
    if (auto* animator = rig->getComponent<rt::Animator>()) animator->setTrigger(trigger);
}

void noscontroller::showBoostEffect(bool shown) {
  if (PlayerDetection* car = PlayerDetection::instance.get())
    if (rt::GameObject* effect = car->nosParticle.get()) effect->setActive(shown);
}

// The car's engine gives its extra pull only while the gauge drains, so that a held button
// is a bounded extra and not a second top speed.
void noscontroller::boostCar(bool on) {
  if (rt::CarController* car = rt::findPlayerCar()) car->boostInput = on;
}

void noscontroller::mouseDown() {
  rt::FillImage* gauge = _img.get();
  // A press on an empty gauge does nothing at all, not even pressing the gas; some refill has to
  // come first.
  if (gauge && gauge->fillAmount() == 0) return;
  zoom("zoomIn");
  if (rt::GasPedal* gas = _gas.get()) gas->pressed = true;
  showBoostEffect(true);
  nos = true;
  boostCar(true);
}

void noscontroller::update() {
  rt::FillImage* gauge = _img.get();
  if (!gauge) return;
  float step = kGaugePerSecond * rt::Time::deltaTime();
  if (!nos) {
    gauge->setFillAmount(gauge->fillAmount() + step);
    return;
  }
  gauge->setFillAmount(gauge->fillAmount() - step);
  // A gauge at 0.15 lasts half a second at 0.3 per second. Clearing nos sends the next update down
  // the refill branch even if the button is still down, and only a new mouseDown sets it again.
  if (gauge->fillAmount() <= 0) {
    nos = false;
    boostCar(false);
  }
}

void noscontroller::mouseUp() {
  zoom("zoomOut");
  if (rt::GasPedal* gas = _gas.get()) gas->pressed = false;
  showBoostEffect(false);
  nos = false;
  boostCar(false);
}

// If the button disappears while held, the pedal and the engine pull are let go here, without
// waiting for a mouseUp.
void noscontroller::onDisable() {
  if (!instance) return;
  if (_driveCam) zoom("zoomOut");
  if (rt::GasPedal* gas = _gas.get()) gas->pressed = false;
  boostCar(false);
}

RT_REFLECT(noscontroller, rt::Component) {
  t.staticField("instance", &noscontroller::instance);
  t.field("_driveCam", &noscontroller::_driveCam);
  t.field("_gas", &noscontroller::_gas);
  t.field("_img", &noscontroller::_img);
  t.readOnly("nos", &noscontroller::boosting);
  t.op("mouseDown", &noscontroller::mouseDown);
  t.op("mouseUp", &noscontroller::mouseUp);
}
