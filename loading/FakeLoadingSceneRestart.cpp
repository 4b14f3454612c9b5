/*
 * Runs the shared bar, then asks the engine to load its active scene.
 */
#include "loading/FakeLoadingSceneRestart.h"

void FakeLoadingSceneRestart::onEnable() {
  beginRunning();
}

void FakeLoadingSceneRestart::endStep() {
  rt::engine().loadScene(rt::engine().activeScene());
}

RT_REFLECT(FakeLoadingSceneRestart, TimedLoadingScreen) {}
