// The sound the player hears: an AudioBackend that turns the audio sources' requests into mixed
// stereo samples. Clips are made in code (synth) or read from WAV files under assets/, once each.
// Any number of one-shots overlap; each source has one main voice that play() restarts; the
// source's volume, pitch and mute and the listener's volume apply (pitch to the main voice only:
// an effect played over a source keeps its own pitch).
//
// Threads: play/pause/stop/update come from the main thread, render() from the audio device's;
// one mutex guards the voices. Long clips (the music) are made on a worker the first time they
// play, so the frame does not stall; the voice starts as soon as its samples are ready.
// In the browser there are no threads: SDL calls render() from the page's audio callback on the
// main thread, between frames, the mutex has nobody to wait for, and long clips are made at once
// on the frame that first plays them.
#pragma once

#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/handle.h"

namespace rt::desktop {

class Mixer : public AudioBackend {
 public:
  static constexpr size_t kMaxVoices = 32;
  static constexpr float kMadeAsideAbove = 2.0f;  // seconds: longer clips are made on a worker

  Mixer(int sampleRate, std::filesystem::path assetDir);

  void play(const AudioSource& source, const AudioClip& clip, bool oneShot) override;
  void pause(const AudioSource& source) override;
  void unpause(const AudioSource& source) override;
  void stop(const AudioSource& source) override;
  void setListenerVolume(float volume) override;

  // Once a frame on the main thread: follows the sources' volume and mute, and silences voices
  // whose source is gone.
  void update();
  // Fills `frames` interleaved stereo frames.
  void render(float* stereo, int frames);

  size_t voiceCount() const;
  int sampleRate() const { return rate_; }
  using Samples = std::shared_ptr<const std::vector<float>>;
  // The clip's samples as the mixer plays them (made or read on first use; waits for them).
  Samples samples(const AudioClip& clip);

 private:
  struct Voice {
    Handle<AudioSource> source;
    Samples pcm;                        // null while still being made
    std::shared_future<Samples> ready;  // valid until `pcm` is set
    double pos = 0;  // in samples of the clip; fractional while the pitch is not 1
    bool loop = false, oneShot = false, paused = false, done = false;
    float gain = 1;
    double step = 1;  // samples of the clip a sample of output moves on
  };
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  float listener_ = 1;
  int rate_;
  std::filesystem::path assetDir_;
  std::map<std::string, std::shared_future<Samples>> cache_;  // main thread only

  std::shared_future<Samples> request(const AudioClip& clip);
  static std::vector<float> load(const AudioClip& clip, int rate, const std::filesystem::path& dir);
  template <class F>
  void forSource(const AudioSource& source, F f);
};

// Gentle limiting: quiet mixes pass unchanged, loud overlaps bend instead of clipping.
float softClip(float x);

// The step a source's pitch asks for: 1 for anything that is not a sensible playback speed.
double pitchStep(float pitch);

}  // namespace rt::desktop
