/*
 * Fetches the label and the player's car anew each frame, so the readout follows a label or car
 * that appears or is replaced later.
 */
#include "level/SpeedReadout.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/vehicle/vehicle.h"

rt::Label* SpeedReadout::target() const {
  if (rt::Label* l = label.get()) return l;
  return getComponent<rt::Label>();
}

void SpeedReadout::start() {
  if (!target())
    rt::Log::error(gameObject().path() +
                   ": SpeedReadout has no label to write (set label, or put "
                   "a Label on the same object)");
}

void SpeedReadout::update() {
  rt::Label* l = target();
  if (!l) return;
  rt::CarController* car = rt::findPlayerCar();
  // Rounds to the nearest whole number: 49.4 reads 49 and 49.5 reads 50.
  long kmh = car ? std::lround(car->speed()) : 0;
  l->text = std::to_string(kmh) + unit;
}

RT_REFLECT(SpeedReadout, rt::Component) {
  t.field("label", &SpeedReadout::label);
  t.field("unit", &SpeedReadout::unit);
}
