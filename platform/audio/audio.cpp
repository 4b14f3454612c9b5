/*
 * Keeps the play state of audio sources, records the requests that take effect in a process-wide
 * log and passes them on to a backend if one is installed. Log, backend pointer and listener
 * volume are shared by all sources and have no lock. Nothing reports back when a clip ends:
 * isPlaying() works it out from the real-time clock, the start time and the clip's length.
 */
#include "platform/audio/audio.h"

#include "platform/core/clock.h"
#include "platform/core/game_object.h"

namespace rt {

namespace {
// Built on first use, so it is ready even for a caller that runs during static initialisation.
std::vector<AudioEvent>& log() {
  static std::vector<AudioEvent> v;
  return v;
}
AudioBackend* gBackend = nullptr;
float gVolume = 1.0f;

// The path and clip name are stored as text, so an entry stays readable after its source is gone.
// A source without a clip gives an empty name.
void rec(AudioEvent::Kind k, const AudioSource& s, const AudioClip* clip) {
  AudioLog::record(
      {k, s.gameObject().path(), clip ? clip->name : std::string(), detail::clock().frame});
}
}  // namespace

const std::vector<AudioEvent>& AudioLog::events() {
  return log();
}
void AudioLog::clear() {
  log().clear();
}
size_t AudioLog::count(AudioEvent::Kind kind, std::string_view clip) {
  size_t n = 0;
  for (auto& e : log())
    if (e.kind == kind && (clip.empty() || e.clip == clip)) ++n;
  return n;
}
// Trimming shifts the entries: at 100001 the oldest 50000 go, so an index into events() taken
// earlier then means another entry.
void AudioLog::record(AudioEvent e) {
  // Keep the record bounded in a long play session.
  if (log().size() > 100000) log().erase(log().begin(), log().begin() + 50000);
  log().push_back(std::move(e));
}
// The pointer is borrowed, not owned: the backend must outlive its use here or be replaced with
// null first.
void AudioLog::useBackend(AudioBackend* b) {
  gBackend = b;
}
AudioBackend* AudioLog::backend() {
  return gBackend;
}

float AudioListener::volume() {
  return gVolume;
}
void AudioListener::setVolume(float v) {
  gVolume = clamp01(v);
  if (gBackend) gBackend->setListenerVolume(gVolume);
}

void AudioSource::onEnable() {
  if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
  // A hidden source falls silent, as a speaker that is switched off would. One that its owner
  // paused first keeps its place: an end panel hidden for a moment resumes its clip, not a
  // rewound one.
  if (playing_ && !paused_) stop();
}

void AudioSource::play() {
  if (!clip) return;
  playing_ = true;
  paused_ = false;
  startedAt_ = detail::clock().realTime;
  rec(AudioEvent::Kind::Play, *this, clip.get());
  if (gBackend) gBackend->play(*this, *clip, false);
}

void AudioSource::playOneShot(ClipRef c) {
  if (!c) return;
  rec(AudioEvent::Kind::OneShot, *this, c.get());
  if (gBackend) gBackend->play(*this, *c, true);
}

void AudioSource::pause() {
  if (!playing_ || paused_) return;
  paused_ = true;
  pausedAt_ = detail::clock().realTime;
  rec(AudioEvent::Kind::Pause, *this, clip.get());
  if (gBackend) gBackend->pause(*this);
}

void AudioSource::unPause() {
  if (!paused_) return;
  paused_ = false;
  // Moves the start by the length of the pause. Started at 10, paused at 12 and resumed at 20
  // gives 18, so two seconds of the clip count as played.
  startedAt_ += detail::clock().realTime - pausedAt_;
  rec(AudioEvent::Kind::UnPause, *this, clip.get());
  if (gBackend) gBackend->unpause(*this);
}

// A paused source still has playing_ set, so stopping it is recorded; stopping a silent one is
// not.
void AudioSource::stop() {
  bool was = playing_;
  playing_ = paused_ = false;
  if (!was) return;
  rec(AudioEvent::Kind::Stop, *this, clip.get());
  if (gBackend) gBackend->stop(*this);
}

// playing_ stays true after a clip has run out, so the elapsed time has to decide here.
bool AudioSource::isPlaying() const {
  if (!playing_ || paused_ || !clip) return false;
  return loop || detail::clock().realTime - startedAt_ < clip->length;
}

RT_REFLECT(AudioSource, Component) {
  t.field("clip", &AudioSource::clip);
  t.field("volume", &AudioSource::volume);
  t.field("pitch", &AudioSource::pitch);
  t.field("loop", &AudioSource::loop);
  t.field("playOnAwake", &AudioSource::playOnAwake);
  t.field("mute", &AudioSource::mute);
  t.op("play", &AudioSource::play);
  t.op("pause", &AudioSource::pause);
  t.op("stop", &AudioSource::stop);
}

}  // namespace rt
