// The app-wide sound-effect player: the first one to start survives every scene load and plays
// short clips for any scene's buttons; the copies that later scenes bring remove themselves.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"

class SoundCall : public rt::Component {
 public:
  static inline rt::Handle<SoundCall> instance;  // the surviving player

  rt::Handle<rt::GameObject> gameplay;  // carries the audio source the effects play on
  // The effect catalogue designers fill in; callers pass the clip they want.
  rt::ClipRef buttonSound, SlideSound, BackSound, StartSound, WinSound, LoseSound, ErrorSound,
      UnlockSound, PauseSound, HitSound, GoodJobTeam;
  std::vector<rt::ClipRef> NextSound, ClickSound, EnemyDown;

  void start() override;

  // Once, over whatever the source is already playing.
  void PlaySound(const rt::ClipRef& clip);
  // The same for a button, by the clip's catalogue name.
  void PlaySound(std::string clipName);

 private:
  rt::Handle<rt::AudioSource> audios;
};
