/*
 * Runs a slider and a wheel timer side by side; neither waits for the other or for any real
 * loading. Showing the object restarts both.
 */
#include "loading/loadingScreen.h"

#include "platform/core/time.h"

void loadingScreen::onEnable() {
  startRoutine("hideWheels");
  if (rt::Slider* slider = loadingSlider.get()) slider->setValue(0);
}

void loadingScreen::update() {
  if (rt::Slider* slider = loadingSlider.get())
    slider->setValue(slider->value() + rt::Time::deltaTime() * kSliderRate);
}

rt::Routine loadingScreen::hideWheels() {
  // The two waits add up to 3.1 seconds before the wheels are hidden. An unset wheel is skipped.
  co_await rt::wait(2.3);
  co_await rt::wait(0.8);
  if (rt::GameObject* w = wheel1.get()) w->setActive(false);
  if (rt::GameObject* w = wheel2.get()) w->setActive(false);
}

RT_REFLECT(loadingScreen, rt::Component) {
  t.field("loadingSlider", &loadingScreen::loadingSlider);
  t.field("wheel1", &loadingScreen::wheel1);
  t.field("wheel2", &loadingScreen::wheel2);
  t.routine("hideWheels", &loadingScreen::hideWheels);
}
