/*
 * Polls the volume slider each frame and shows the matching one of two icons.
 */
#include "menu/SoundIcon.h"

void SoundIcon::lateUpdate() {
  const rt::Slider* slider = volume.get();
  if (!slider) return;
  const bool on = slider->value() > 0;
  rt::GameObject* a = soundOn.get();
  rt::GameObject* b = soundOff.get();
  // Comparing first means setActive() is called on a change only.
  if (a && a->activeSelf() != on) a->setActive(on);
  if (b && b->activeSelf() == on) b->setActive(!on);
}

RT_REFLECT(SoundIcon, rt::Component) {
  t.field("volume", &SoundIcon::volume);
  t.field("soundOn", &SoundIcon::soundOn);
  t.field("soundOff", &SoundIcon::soundOff);
}
