/*
 * Runs the shared loading bar, then turns the stored level number into a scene name. The number is
 * read at the end, not on showing.
 */
#include "loading/FakeLoadingSceneNext.h"

#include "data/PrefKeys.h"
#include "data/SceneNames.h"
#include "platform/store/prefs.h"

void FakeLoadingSceneNext::onEnable() {
  beginRunning();
}

void FakeLoadingSceneNext::endStep() {
  rt::engine().loadScene(SceneNames::level(rt::Prefs::getInt(PrefKeys::LevelSelected)));
}

RT_REFLECT(FakeLoadingSceneNext, TimedLoadingScreen) {}
