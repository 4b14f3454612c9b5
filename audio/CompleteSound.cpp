/*
 * Turns the showing of a panel into the end of play: enabling it switches the music source off,
 * starts the clip, sets the time scale to 0 and deactivates the level's car. Disabling it pauses
 * the clip and leaves the rest as it is.
 */
#include "audio/CompleteSound.h"

#include "level/GameManager.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

void CompleteSound::start() {
  LevelMusic::start();
  instance = this;
}

void CompleteSound::onEnable() {
  if (rt::AudioSource* music = bgm.get()) music->setEnabled(false);
  // Must come before levelcompleteSound, which plays through this handle.
  audiosource = getComponent<rt::AudioSource>();
  levelcompleteSound();
  rt::Time::setTimeScale(0);
  // Looked up last, so without a level controller the clip and the freeze have already taken
  // effect.
  GameManager* level = GameManager::instance.get();
  if (!level) {
    rt::Log::error("end-of-level panel \"" + gameObject().path() +
                   "\" shown without a started level controller; no car to put away");
    return;
  }
  if (rt::GameObject* car = level->car.get()) car->setActive(false);
}

void CompleteSound::onDisable() {
  if (rt::AudioSource* source = audiosource.get()) source->pause();
}

void CompleteSound::levelcompleteSound() {
  rt::AudioSource* source = audiosource.get();
  if (!source) {
    rt::Log::error("end-of-level panel \"" + gameObject().path() +
                   "\" has no audio source for its clip");
    return;
  }
  source->clip = _clip;
  source->play();
}

RT_REFLECT(CompleteSound, LevelMusic) {
  t.staticField("instance", &CompleteSound::instance);
  t.field("audiosource", &CompleteSound::audiosource);
  t.field("_clip", &CompleteSound::_clip);
  t.op("levelcompleteSound", &CompleteSound::levelcompleteSound);
}
