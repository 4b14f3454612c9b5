/*
 * Restores normal time before filling the bar, then loads sceneName at the end.
 */
#include "loading/FakeLoadingSceneHome.h"

void FakeLoadingSceneHome::onEnable() {
  beginRunning();
}

void FakeLoadingSceneHome::endStep() {
  rt::engine().loadScene(sceneName);
}

RT_REFLECT(FakeLoadingSceneHome, TimedLoadingScreen) {
  t.field("sceneName", &FakeLoadingSceneHome::sceneName);
}
