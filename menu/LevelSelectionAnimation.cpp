/*
 * Shrinks the child buttons in the start step, then lets a delayed popIn() start one staggered
 * tween for each.
 */
#include "menu/LevelSelectionAnimation.h"

#include "platform/tween/scale_tween.h"

void LevelSelectionAnimation::start() {
  for (rt::GameObject* button : gameObject().children())
    button->transform().setLocalScale(rt::Vec3::zero());
  invoke("popIn", delay);
}

void LevelSelectionAnimation::popIn() {
  const auto& buttons = gameObject().children();
  // With delay 0.5, buttons 0, 1 and 2 wait 0, 0.5 and 1 second from here, so button 2 starts
  // growing 1.5 seconds after start().
  for (size_t i = 0; i < buttons.size(); ++i)
    rt::ScaleTween::scaleTo(*buttons[i], rt::Vec3::one() * kPoppedScale, animationDuration,
                            delay * static_cast<float>(i));
}

RT_REFLECT(LevelSelectionAnimation, rt::Component) {
  t.field("delay", &LevelSelectionAnimation::delay);
  t.field("animationDuration", &LevelSelectionAnimation::animationDuration);
  t.op("popIn", &LevelSelectionAnimation::popIn);
}
