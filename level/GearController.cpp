#include "level/GearController.h"

void GearController::start() {
  // Only a car set in the scene: the level's own car keeps the engine its controller started.
  if (rt::CarController* set = player.get()) set->engineRunning = false;
}

rt::CarController* GearController::car() const {
  if (rt::CarController* set = player.get()) return set;
  return rt::findPlayerCar();
}

void GearController::toNeutral() {
  if (rt::ScrollBar* slider = gearSlider.get()) slider->setValue(kNeutral);
}

void GearController::engineOff() {
  if (rt::CarController* c = car()) {
    c->canControl = false;
    c->engineRunning = false;
  }
  toNeutral();
}

void GearController::engineStart() {
  // The engine-running flag stays as it is: with the engine off, driving waits for the car's
  // own engine start.
  if (rt::CarController* c = car()) c->canControl = true;
  if (rt::GameObject* box = gearBox.get()) box->setActive(true);
  toNeutral();
}

RT_REFLECT(GearController, rt::Component) {
  t.field("gearBox", &GearController::gearBox);
  t.field("gearSlider", &GearController::gearSlider);
  t.field("player", &GearController::player);
  t.op("engineOff", &GearController::engineOff);
  t.op("engineStart", &GearController::engineStart);
}
