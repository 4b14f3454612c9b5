/*
 * Keeps the list of playing voices and mixes it into stereo. play() fetches a clip's samples
 * through a cache of shared futures and queues a voice; update() copies each source's gain and
 * pitch into its voices, picks up samples that have become ready and erases voices marked done;
 * render() sums the voices and bends the total below full scale. The voices and the listener
 * volume are guarded by one mutex. The cache has no lock, so play() and samples() must stay on one
 * thread.
 */
#include "platform/sdl/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/log.h"
#include "platform/sdl/synth.h"

namespace rt::desktop {

namespace {

// A NaN or infinite volume counts as silence, so it never reaches the mix.
float sourceGain(const AudioSource& s) {
  return s.mute ? 0.0f : clamp01(std::isfinite(s.volume) ? s.volume : 0.0f);
}

// Fills `out` with mono float samples at `rate`, whatever the file's own format. On failure `out`
// is untouched and `error` holds SDL's reason.
bool readWav(const std::filesystem::path& file, int rate, std::vector<float>& out,
             std::string& error) {
  SDL_AudioSpec format;
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(file.string().c_str(), &format, &data, &length)) {
    error = SDL_GetError();
    return false;
  }
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_F32SYS, 1, rate) <
      0) {
    error = SDL_GetError();
    SDL_FreeWAV(data);
    return false;
  }
  // SDL converts in place, so the buffer needs room for the growth: 1000 bytes of 16-bit mono at
  // an unchanged rate become 2000 bytes of float.
  std::vector<Uint8> buf(static_cast<size_t>(length) * std::max(cvt.len_mult, 1));
  std::copy(data, data + length, buf.begin());
  SDL_FreeWAV(data);
  cvt.buf = buf.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
    error = SDL_GetError();
    return false;
  }
  // len_cvt is filled in only by a conversion. The 2000 bytes above give 500 samples.
  int bytes = cvt.needed ? cvt.len_cvt : cvt.len;
  out.resize(static_cast<size_t>(bytes) / sizeof(float));
  std::copy(buf.data(), buf.data() + out.size() * sizeof(float),
            reinterpret_cast<Uint8*>(out.data()));
  return true;
}

}  // namespace

// A pitch of 10 gives 4 and 0.1 gives 0.25; zero, negatives, NaN and infinity give 1.
double pitchStep(float pitch) {
  if (!std::isfinite(pitch) || pitch <= 0) return 1;
  return std::clamp(static_cast<double>(pitch), 0.25, 4.0);
}

// Above the knee, tanh squeezes the excess into the last quarter below 1, starting at slope 1 so
// the join has no corner: 0.5 stays 0.5, 1.0 becomes about 0.94.
float softClip(float x) {
  constexpr float knee = 0.75f, room = 1.0f - knee;
  float a = std::fabs(x);
  if (a <= knee) return x;
  float bent = knee + room * std::tanh((a - knee) / room);
  return x < 0 ? -bent : bent;
}

Mixer::Mixer(int sampleRate, std::filesystem::path assetDir)
    : rate_(sampleRate > 0 ? sampleRate : 48000), assetDir_(std::move(assetDir)) {
  listener_ = AudioListener::volume();
}

// Static, so a worker can run it without touching the mixer. The synth wins when a clip names
// both. An unreadable file gives an empty list, which render() finishes at once.
std::vector<float> Mixer::load(const AudioClip& clip, int rate, const std::filesystem::path& dir) {
  std::vector<float> pcm;
  if (!clip.synth.empty()) {
    if (!synthesize(clip.synth, clip.length, rate, pcm))
      Log::error("sound \"" + clip.name + "\": no synth called \"" + clip.synth +
                 "\"; playing a plain tone");
    return pcm;
  }
  if (!clip.file.empty()) {
    std::string error;
    if (readWav(dir / clip.file, rate, pcm, error)) return pcm;
    Log::error("sound \"" + clip.name + "\": " + (dir / clip.file).string() + ": " + error +
               "; silent");
    return {};
  }
  Log::error("sound \"" + clip.name + "\" has neither a synth nor a file; silent");
  return {};
}

std::shared_future<Mixer::Samples> Mixer::request(const AudioClip& clip) {
  std::string key =
      clip.name + "|" + clip.synth + "|" + clip.file + "|" + std::to_string(clip.length);
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  auto make = [clip, rate = rate_, dir = assetDir_] {
    return std::make_shared<const std::vector<float>>(load(clip, rate, dir));
  };
  // Short effects are made at once: a click must sound on the frame it was asked for.
#ifdef __EMSCRIPTEN__
  const bool aside = false;  // the browser build has no threads: everything is made at once
#else
  const bool aside = clip.length > kMadeAsideAbove;
#endif
  std::shared_future<Samples> f =
      std::async(aside ? std::launch::async : std::launch::deferred, make).share();
  // A deferred future runs only when waited on, and wait_for() never reports it ready; without
  // this wait the voice would stay silent.
  if (!aside) f.wait();
  // Failures are cached too, so a bad clip logs its error once, not at each play.
  cache_.emplace(key, f);
  return f;
}

Mixer::Samples Mixer::samples(const AudioClip& clip) {
  return request(clip).get();
}

void Mixer::play(const AudioSource& source, const AudioClip& clip, bool oneShot) {
  Voice v;
  v.source = const_cast<AudioSource*>(&source);
  v.ready = request(clip);
  if (v.ready.wait_for(std::chrono::seconds(0)) == std::future_status::ready) v.pcm = v.ready.get();
  v.oneShot = oneShot;
  v.loop = !oneShot && source.loop;
  v.gain = sourceGain(source);
  if (!oneShot) v.step = pitchStep(source.pitch);
  // Locked only now, so that making or reading the clip above does not hold up render().
  std::lock_guard lock(mutex_);
  if (!oneShot) {
    // A source plays one clip at a time; one-shots ride over it.
    std::erase_if(voices_, [&](const Voice& x) { return !x.oneShot && x.source == &source; });
  }
  // New voices go to the back, so the first one-shot found is the oldest. Main voices are given up
  // only when there is no one-shot.
  if (voices_.size() >= kMaxVoices) {
    auto oldest = std::find_if(voices_.begin(), voices_.end(), [](auto& x) { return x.oneShot; });
    voices_.erase(oldest != voices_.end() ? oldest : voices_.begin());
  }
  voices_.push_back(std::move(v));
}

// Reaches the source's one-shots as well as its main voice, so pause() and stop() silence both.
// `f` runs under the lock and must not take it again.
template <class F>
void Mixer::forSource(const AudioSource& source, F f) {
  std::lock_guard lock(mutex_);
  for (auto& v : voices_)
    if (v.source == &source) f(v);
}

void Mixer::pause(const AudioSource& source) {
  forSource(source, [](Voice& v) { v.paused = true; });
}

void Mixer::unpause(const AudioSource& source) {
  forSource(source, [](Voice& v) { v.paused = false; });
}

void Mixer::stop(const AudioSource& source) {
  forSource(source, [](Voice& v) { v.done = true; });
}

void Mixer::setListenerVolume(float volume) {
  std::lock_guard lock(mutex_);
  listener_ = clamp01(volume);
}

void Mixer::update() {
  std::lock_guard lock(mutex_);
  for (auto& v : voices_) {
    if (AudioSource* s = v.source.get()) {
      v.gain = sourceGain(*s);
      if (!v.oneShot) v.step = pitchStep(s->pitch);
    } else
      v.done = true;  // the source was destroyed; a hidden one stops itself
    if (!v.pcm && v.ready.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
      v.pcm = v.ready.get();
  }
  std::erase_if(voices_, [](const Voice& v) { return v.done; });
}

void Mixer::render(float* out, int frames) {
  std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
  std::lock_guard lock(mutex_);
  for (auto& v : voices_) {
    if (v.paused || v.done || !v.pcm) continue;
    const std::vector<float>& pcm = *v.pcm;
    // Also keeps the fmod below from dividing by zero.
    if (pcm.empty()) {
      v.done = true;
      continue;
    }
    const float g = v.gain * listener_;
    const double size = static_cast<double>(pcm.size());
    for (int i = 0; i < frames; ++i) {
      if (v.pos >= size) {
        if (!v.loop) {
          v.done = true;
          break;
        }
        // Keeps the overshoot so the loop stays in time: position 101.5 in a clip of 100 goes on
        // from 1.5.
        v.pos = std::fmod(v.pos, size);
      }
      // Between two samples, read on a straight line: a pitched loop needs no more than that.
      const auto at = static_cast<size_t>(v.pos);
      const auto frac = static_cast<float>(v.pos - static_cast<double>(at));
      // After the last sample a loop blends towards its first one; other voices hold the last.
      const size_t next = at + 1 < pcm.size() ? at + 1 : (v.loop ? 0 : at);
      float s = (pcm[at] + (pcm[next] - pcm[at]) * frac) * g;
      v.pos += v.step;
      out[2 * i] += s;
      out[2 * i + 1] += s;
    }
  }
  for (int i = 0; i < frames * 2; ++i) out[i] = softClip(out[i]);
  // Finished voices stay until update() drops them on the main thread, which owns their handles.
}

// Paused voices and those still waiting for samples count as well.
size_t Mixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.done; }));
}

}  // namespace rt::desktop
