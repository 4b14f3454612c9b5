/*
 * Starts the shared loading bar without touching the time scale, then loads sceneName when full.
 */
#include "loading/FakeLoadingScene.h"

void FakeLoadingScene::onEnable() {
  beginAtCurrentPace();
}

void FakeLoadingScene::endStep() {
  rt::engine().loadScene(sceneName);
}

RT_REFLECT(FakeLoadingScene, TimedLoadingScreen) {
  t.field("sceneName", &FakeLoadingScene::sceneName);
}
