/*
 * Picks the hint text for the input device in use and watches for the player to finish the step.
 * Showing the object fills its label, and each update then either hands over to the next hint or
 * refreshes the text.
 */
#include "level/lessonHint.h"

#include "level/gamePlayManager.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/vehicle.h"

const std::string& lessonHint::text() const {
  const std::string* chosen = &touch;
  switch (rt::Input::device()) {
    case rt::Input::Device::Keyboard:
      chosen = &keyboard;
      break;
    case rt::Input::Device::Pad:
      chosen = &pad;
      break;
    case rt::Input::Device::Touch:
      break;
  }
  // With an empty pad text, a pad player reads the touch text. The result refers to a member, so
  // it is valid only while this hint exists.
  return chosen->empty() ? touch : *chosen;
}

bool lessonHint::done() const {
  if (doneWhen == "belt") {
    gamePlayManager* conduct = gamePlayManager::instance.get();
    return conduct && (conduct->wearSeatBelt || conduct->oneTimeSeatBelt);
  }
  if (doneWhen == "moving") {
    rt::CarController* car = rt::findPlayerCar();
    // The comparison is strict: at exactly 8 km/h the hint stays. Without a player car it stays
    // too.
    return car && car->speed() > kMovingKmh;
  }
  return false;
}

void lessonHint::showText() {
  auto* label = getComponent<rt::Label>();
  if (label && label->text != text()) label->text = text();
}

void lessonHint::onEnable() {
  // An unknown condition is only logged. The hint still appears, but done() stays false for it.
  if (!doneWhen.empty() && doneWhen != "belt" && doneWhen != "moving")
    rt::Log::error("lesson hint \"" + gameObject().path() + "\": doneWhen \"" + doneWhen +
                   "\" is none of belt, moving; the route has to hide it");
  showText();
}

void lessonHint::update() {
  if (done()) {
    gameObject().setActive(false);
    if (rt::GameObject* o = next.get()) o->setActive(true);
    return;
  }
  // The player may pick up the pad half-way through a hint.
  showText();
}

RT_REFLECT(lessonHint, rt::Component) {
  t.field("keyboard", &lessonHint::keyboard);
  t.field("pad", &lessonHint::pad);
  t.field("touch", &lessonHint::touch);
  t.field("doneWhen", &lessonHint::doneWhen);
  t.field("next", &lessonHint::next);
}
