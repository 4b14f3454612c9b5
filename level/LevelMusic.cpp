/*
 * Finds the scene's background music through the end-of-level panel that started last, or else
 * through the first panel naming one.
 */
#include "level/LevelMusic.h"

void LevelMusic::start() {
  started = this;
}

rt::AudioSource* LevelMusic::sceneMusic() {
  if (LevelMusic* shown = started.get(); shown && shown->bgm) return shown->bgm.get();
  for (LevelMusic* panel : rt::engine().findAll<LevelMusic>(true))
    if (panel->bgm) return panel->bgm.get();
  return nullptr;
}

RT_REFLECT(LevelMusic, rt::Component) {
  t.field("bgm", &LevelMusic::bgm);
}
