/*
 * Keeps one sound player alive across scene loads and plays clips on the audio source of its
 * gameplay object. start decides which instance stays and looks the source up; both PlaySound
 * forms then end in the same one-shot call.
 */
#include "audio/SoundCall.h"

#include "platform/core/log.h"

void SoundCall::start() {
  if (!instance) {
    instance = this;
    // Without this the player would go with its scene, and its handle with it.
    rt::engine().keepAcrossLoads(&gameObject());
  } else {
    rt::destroy(&gameObject());
  }
  rt::GameObject* speaker = gameplay.get();
  audios = speaker ? speaker->getComponent<rt::AudioSource>() : nullptr;
  if (!audios)
    rt::Log::error("sound player \"" + gameObject().path() +
                   "\": its gameplay object has no audio source; effects stay silent");
}

void SoundCall::PlaySound(const rt::ClipRef& clip) {
  // A missing source is passed over quietly, as start has already logged it.
  if (rt::AudioSource* source = audios.get()) source->playOneShot(clip);
}

void SoundCall::PlaySound(std::string clipName) {
  // An unknown name is logged and nothing plays.
  rt::ClipRef clip = rt::Assets::clip(clipName);
  if (!clip) {
    rt::Log::error("sound player \"" + gameObject().path() + "\": no sound \"" + clipName + "\"");
    return;
  }
  PlaySound(clip);
}

RT_REFLECT(SoundCall, rt::Component) {
  t.staticField("instance", &SoundCall::instance);
  t.field("gameplay", &SoundCall::gameplay);
  t.field("buttonSound", &SoundCall::buttonSound);
  t.field("SlideSound", &SoundCall::SlideSound);
  t.field("BackSound", &SoundCall::BackSound);
  t.field("StartSound", &SoundCall::StartSound);
  t.field("WinSound", &SoundCall::WinSound);
  t.field("LoseSound", &SoundCall::LoseSound);
  t.field("ErrorSound", &SoundCall::ErrorSound);
  t.field("UnlockSound", &SoundCall::UnlockSound);
  t.field("PauseSound", &SoundCall::PauseSound);
  t.field("HitSound", &SoundCall::HitSound);
  t.field("GoodJobTeam", &SoundCall::GoodJobTeam);
  t.field("NextSound", &SoundCall::NextSound);
  t.field("ClickSound", &SoundCall::ClickSound);
  t.field("EnemyDown", &SoundCall::EnemyDown);
  // PlaySound is overloaded, so the cast picks the form taking a name.
  t.op("PlaySound", static_cast<void (SoundCall::*)(std::string)>(&SoundCall::PlaySound));
}
