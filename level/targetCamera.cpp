/*
 * Copies the target's position plus a world-axis offset, ignoring the target's rotation and any
 * smoothing.
 */
#include "level/targetCamera.h"

void targetCamera::lateUpdate() {
  if (rt::GameObject* target = player.get())
    transform().setPosition(target->transform().position() + offset);
}

RT_REFLECT(targetCamera, rt::Component) {
  t.field("player", &targetCamera::player);
  t.field("offset", &targetCamera::offset);
}
