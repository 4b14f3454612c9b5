// What an end-of-level panel knows of the scene's music. The panel's sound (audio/CompleteSound)
// turns the music off when it shows; the level controller turns the same music back on for a
// revive or a restart. The reference lives here, under both, so that the level controller need
// not know the sound.
#pragma once

#include "platform/audio/audio.h"
#include "platform/core/engine.h"

class LevelMusic : public rt::Component {
 public:
  // The end-of-level panel that started last; empty once its scene is gone.
  static inline rt::Handle<LevelMusic> started;

  rt::Handle<rt::AudioSource> bgm;  // the scene's background music

  void start() override;

  // The scene's music: the panel that started last names it; before any has started, the
  // scene's hidden end-of-level panels do (a handle to an earlier scene's panel reads empty).
  static rt::AudioSource* sceneMusic();
};
