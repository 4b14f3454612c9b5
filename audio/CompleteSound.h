// The end-of-level sound, on a level-end panel: the moment the panel shows, the music goes off,
// the end clip plays from the start, the game freezes and the player's car is put away.
#pragma once

#include "level/LevelMusic.h"
#include "platform/audio/audio.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"

class CompleteSound : public LevelMusic {
 public:
  // The end-of-level sound that started last; empty once its scene is gone.
  static inline rt::Handle<CompleteSound> instance;

  rt::Handle<rt::AudioSource> audiosource;  // the source on this object, taken at each showing
  rt::ClipRef _clip;

  void start() override;
  void onEnable() override;
  void onDisable() override;

  void levelcompleteSound();
};
