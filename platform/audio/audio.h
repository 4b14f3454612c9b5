// Audio sources and the listener. Headless, every request is recorded in AudioLog so tests can
// hear what played; the front end's mixer plays the same requests through SDL audio.
#pragma once

#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"

namespace rt {

class AudioSource;

struct AudioEvent {
  enum class Kind { Play, OneShot, Pause, UnPause, Stop };
  Kind kind;
  std::string source;  // object path
  std::string clip;
  uint64_t frame;
};

// Where sounds go: the recorder always, a mixer when the front end installs one.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void play(const AudioSource& source, const AudioClip& clip, bool oneShot) = 0;
  virtual void pause(const AudioSource& source) = 0;
  virtual void unpause(const AudioSource& source) = 0;
  virtual void stop(const AudioSource& source) = 0;
  virtual void setListenerVolume(float volume) = 0;
};

class AudioLog {
 public:
  static const std::vector<AudioEvent>& events();
  static void clear();
  static size_t count(AudioEvent::Kind kind, std::string_view clip = {});
  static void record(AudioEvent e);
  static void useBackend(AudioBackend* backend);
  static AudioBackend* backend();
};

class AudioListener {
 public:
  static float volume();
  static void setVolume(float v);  // clamped to 0..1
};

class AudioSource : public Component {
 public:
  ClipRef clip;
  float volume = 1.0f;
  // Playback speed: 2 plays an octave up and twice as fast. Clamped by the mixer to 0.25..4.
  float pitch = 1.0f;
  bool loop = false;
  bool playOnAwake = false;  // also plays each time the source is switched on again
  bool mute = false;

  void play();                     // the clip from the beginning
  void playOneShot(ClipRef clip);  // over whatever plays now
  void pause();
  void unPause();
  void stop();
  // Playing and not paused; a clip that is not looping ends after its length of real time.
  bool isPlaying() const;
  bool isPaused() const { return paused_; }

  void onEnable() override;
  void onDisable() override;

 private:
  bool playing_ = false;
  bool paused_ = false;
  double startedAt_ = 0;
  double pausedAt_ = 0;
};

}  // namespace rt
