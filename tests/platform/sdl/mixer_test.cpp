// What the player hears: clips made in code or read from WAV files, mixed so one-shots overlap,
// each source's volume and the listener's applied.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <fstream>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/sdl/mixer.h"
#include "platform/sdl/synth.h"

namespace rt::desktop {
namespace {

// A low rate keeps the arithmetic easy: 0.05 s is 400 samples, 0.1 s is 800.
constexpr int kRate = 8000;

AudioClip synthClip(const char* synth, float length, const char* name = nullptr) {
  AudioClip c;
  c.name = name ? name : synth;
  c.synth = synth;
  c.length = length;
  return c;
}

class MixerTest : public ::testing::Test {
 protected:
  Engine engine;
  // Clip files are named relative to this folder, which is why the WAV test writes its file there
  // and passes just the file name.
  Mixer mixer{kRate, std::filesystem::temp_directory_path()};
  AudioSource* source = nullptr;
  AudioSource* other = nullptr;

  void SetUp() override {
    // The listener's volume is static and outlives a test, so it is put back to 1 here; the mixer
    // is set separately because it isn't installed as the backend.
    AudioListener::setVolume(1);
    mixer.setListenerVolume(1);
    source = engine.createObject("Speaker")->addComponent<AudioSource>();
    other = engine.createObject("Radio")->addComponent<AudioSource>();
    source->volume = other->volume = 0.2f;  // quiet enough to stay below the limiter
  }
  // Left channel of the next `frames` frames.
  std::vector<float> render(int frames) {
    // Frames are interleaved, left then right, so frame i sits at 2i and 2i + 1. The clips are
    // mono and both sides must match exactly.
    std::vector<float> stereo(static_cast<size_t>(frames) * 2);
    mixer.render(stereo.data(), frames);
    std::vector<float> left(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
      EXPECT_EQ(stereo[2 * i], stereo[2 * i + 1]);
      left[i] = stereo[2 * i];
    }
    return left;
  }
  static float peak(const std::vector<float>& v) {
    float p = 0;
    for (float x : v) p = std::max(p, std::fabs(x));
    return p;
  }
};

TEST_F(MixerTest, OneShotsOverlapAndSumWithTheSourcesVolume) {
  AudioClip beep = synthClip("beep", 0.05f);  // 400 samples
  mixer.play(*source, beep, true);
  // 420 frames run past the 400 samples of the clip, so the voice has ended and update() can drop
  // it. Without that the count below would be 4, not 3.
  std::vector<float> one = render(420);
  mixer.update();
  mixer.play(*source, beep, true);
  mixer.play(*other, beep, true);
  mixer.play(*other, beep, true);
  EXPECT_EQ(mixer.voiceCount(), 3u);
  std::vector<float> three = render(400);
  const auto& pcm = *mixer.samples(beep);
  for (int i = 0; i < 400; i += 37) {
    EXPECT_NEAR(one[i], pcm[i] * 0.2f, 1e-6f);
    // All three voices start together with the same clip and a volume of 0.2, so the sum is three
    // times the single one.
    EXPECT_NEAR(three[i], 3 * one[i], 1e-5f);
  }
}

// The last argument of play() tells a one-shot (true) from the source's own clip (false). The
// second hum replaces the first while the click stays, which leaves two voices.
TEST_F(MixerTest, PlayRestartsTheSourcesOwnClipOverWhichOneShotsRide) {
  AudioClip hum = synthClip("engine", 0.5f);
  mixer.play(*source, hum, false);
  mixer.play(*source, synthClip("click", 0.05f), true);
  mixer.play(*source, hum, false);
  EXPECT_EQ(mixer.voiceCount(), 2u);
}

TEST_F(MixerTest, TheListenerVolumeScalesEverything) {
  AudioClip beep = synthClip("beep", 0.1f);
  mixer.play(*source, beep, true);
  std::vector<float> full = render(100);
  // The first beep still has 700 samples to go; left in, it would be mixed into the second
  // recording. The new one starts at sample 0 again, so both can be compared index by index.
  mixer.stop(*source);
  mixer.update();
  mixer.play(*source, beep, true);
  AudioListener::setVolume(0.5f);  // reaches the installed backend
  AudioLog::useBackend(&mixer);
  AudioListener::setVolume(0.25f);
  // Uninstalled before the fixture destroys the mixer, so that no later volume change goes to a
  // dead backend.
  AudioLog::useBackend(nullptr);
  std::vector<float> quarter = render(100);
  for (int i = 0; i < 100; i += 9) EXPECT_NEAR(quarter[i], full[i] * 0.25f, 1e-6f);
}

TEST_F(MixerTest, PauseResumesWhereItStoppedAndStopAndMuteSilence) {
  AudioClip beep = synthClip("beep", 0.2f);
  const auto& pcm = *mixer.samples(beep);
  mixer.play(*source, beep, false);
  render(100);
  mixer.pause(*source);
  EXPECT_EQ(peak(render(100)), 0);
  mixer.unpause(*source);
  std::vector<float> after = render(10);
  // 100 samples were played before the pause and none during it, so the next one heard is number
  // 100.
  EXPECT_NEAR(after[0], pcm[100] * 0.2f, 1e-6f);

  source->mute = true;
  mixer.update();  // the mixer follows the source's settings each frame
  EXPECT_EQ(peak(render(100)), 0);
  source->mute = false;
  mixer.stop(*source);
  mixer.update();
  EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST_F(MixerTest, LoopsWrapOneShotsEndAndGoneSourcesFallSilent) {
  AudioClip tick = synthClip("engine", 0.01f);  // 80 samples
  source->loop = true;
  mixer.play(*source, tick, false);
  mixer.play(*other, synthClip("beep", 0.01f), true);
  std::vector<float> out = render(400);
  // The tail starts at frame 300, in the fourth pass of the 80-sample clip, where sound can come
  // from nothing but the loop.
  EXPECT_GT(peak(std::vector<float>(out.begin() + 300, out.end())), 0);
  mixer.update();
  EXPECT_EQ(mixer.voiceCount(), 1u);  // the one-shot has ended
  engine.destroy(&source->gameObject());
  engine.runFrame(1.0 / 60);
  // Nobody tells the mixer that the source was destroyed; update() has to notice and drop the
  // looping voice, which would never end by itself.
  mixer.update();
  EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST_F(MixerTest, ASourcesPitchSpeedsItsOwnClipButNotTheEffectsOverIt) {
  AudioClip beep = synthClip("beep", 0.1f);  // 800 samples
  const auto& pcm = *mixer.samples(beep);
  source->pitch = 2;
  mixer.play(*source, beep, false);
  std::vector<float> out = render(400);
  // Every other sample of the clip, in half the time; between samples it reads on a line.
  EXPECT_NEAR(out[10], pcm[20] * 0.2f, 1e-6f);
  mixer.update();
  render(10);
  mixer.update();
  EXPECT_EQ(mixer.voiceCount(), 0u) << "at twice the speed the clip is over in half its length";

  source->pitch = 0.5f;
  mixer.play(*source, beep, false);
  out = render(3);
  // At pitch 0.5 frame 1 reads position 0.5, halfway between samples 0 and 1, hence their average.
  EXPECT_NEAR(out[1], (pcm[0] + pcm[1]) / 2 * 0.2f, 1e-6f);
  // With the 3 frames before, 1503 frames at half speed reach position 751.5 of 800, so the voice
  // is still going.
  render(1500);
  mixer.update();
  EXPECT_EQ(mixer.voiceCount(), 1u) << "at half the speed it lasts twice as long";
  mixer.stop(*source);
  mixer.update();

  // A one-shot keeps its own speed whatever the source's pitch; nonsense pitches play at 1.
  mixer.play(*source, beep, true);
  // The pitch is still 0.5 here. At its own speed the one-shot has 10 samples left after 790
  // frames and is over after 810; at the source's pitch it would have been only about halfway.
  render(790);
  mixer.update();
  EXPECT_EQ(mixer.voiceCount(), 1u);
  render(20);
  mixer.update();
  EXPECT_EQ(mixer.voiceCount(), 0u);
  for (float bad : {0.0f, -1.0f, std::nanf("")}) EXPECT_EQ(pitchStep(bad), 1.0) << bad;
  EXPECT_EQ(pitchStep(100), 4.0);
}

TEST_F(MixerTest, LongClipsAreMadeAsideAndStartOnceReady) {
  AudioClip music = synthClip("music", 20.0f);
  mixer.play(*source, music, false);  // returns at once; the music is made on a worker
  // The voice counts from the moment of play(), even while its samples are still being made.
  EXPECT_EQ(mixer.voiceCount(), 1u);
  auto pcm = mixer.samples(music);  // waits for it
  EXPECT_EQ(pcm->size(), 160000u);
  mixer.update();
  std::vector<float> out = render(800);
  EXPECT_GT(peak(out), 0);
  // The voice starts from the beginning once the samples are there: frame 400 is sample 400, with
  // nothing skipped for the time spent waiting.
  EXPECT_NEAR(out[400], (*pcm)[400] * 0.2f, 1e-6f);
}

TEST_F(MixerTest, ClipsThatCannotBeMadeAreSaidOnceAndPlayQuietlyOrNotAtAll) {
  LogCapture log;
  AudioClip odd = synthClip("kazoo", 0.1f, "odd");
  mixer.play(*source, odd, true);
  mixer.play(*source, odd, true);
  EXPECT_EQ(log.count("sound \"odd\": no synth called \"kazoo\"", LogLevel::Error), 1u);
  EXPECT_GT(peak(render(200)), 0);  // a plain tone stands in

  AudioClip empty;
  empty.name = "nothing";
  mixer.play(*other, empty, true);
  EXPECT_TRUE(log.contains("sound \"nothing\" has neither a synth nor a file", LogLevel::Error));
  AudioClip missing;
  missing.name = "gone";
  missing.file = "no/such.wav";
  mixer.play(*other, missing, true);
  // Just the start of the message is checked; the reason after the colon is left open.
  EXPECT_TRUE(log.contains("sound \"gone\":", LogLevel::Error));
}

TEST_F(MixerTest, AWavFileIsReadAndResampledToTheMixersRate) {
  // 0.1 s of a 16-bit mono 100 Hz sine at 4 kHz.
  auto dir = std::filesystem::temp_directory_path();
  auto file = dir / "roadtest-mixer-test.wav";
  {
    const int rate = 4000, n = 400;
    std::ofstream f(file, std::ios::binary);
    // Both helpers write the bytes in the machine's own order, which matches the little-endian WAV
    // format on a little-endian host.
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // The RIFF size counts all that follows it: 36 bytes of headers plus the samples, here 36 +
    // 800 = 836.
    u32(36 + n * 2);
    f.write("WAVEfmt ", 8);
    // A 16-byte format block follows: PCM, one channel, the sample rate, bytes per second, bytes
    // per frame and bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(n * 2);
    for (int i = 0; i < n; ++i)
      u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(2 * kPi * 100 * i / rate))));
  }
  AudioClip c;
  c.name = "square";
  c.file = file.filename().string();
  auto pcm = mixer.samples(c);
  std::filesystem::remove(file);
  // 400 samples at 4 kHz become about 800 at 8 kHz; the margin leaves room for how a resampler
  // treats the ends.
  EXPECT_NEAR(static_cast<double>(pcm->size()), 800.0, 8.0);  // 0.1 s at 8 kHz
  EXPECT_NEAR(peak(*pcm), 8000.0f / 32768.0f, 0.05f);
}

TEST(Synth, EverySoundLastsItsLengthStaysInRangeAndIsTheSameEveryTime) {
  for (std::string_view name : synthNames()) {
    SCOPED_TRACE(std::string(name));
    std::vector<float> a, b;
    ASSERT_TRUE(synthesize(name, 0.75f, 22050, a));
    synthesize(name, 0.75f, 22050, b);
    EXPECT_EQ(a.size(), 16538u);  // 0.75 s at 22.05 kHz, rounded
    EXPECT_EQ(a, b);
    float p = 0;
    for (float x : a) {
      ASSERT_TRUE(std::isfinite(x));
      p = std::max(p, std::fabs(x));
    }
    EXPECT_GT(p, 0.02f);
    EXPECT_LE(p, 1.0f);
  }
  std::vector<float> out;
  EXPECT_FALSE(synthesize("kazoo", 0.1f, 8000, out));
  EXPECT_EQ(out.size(), 800u);
}

TEST(Synth, LoopsJoinUpWithoutAClick) {
  for (const char* name : {"engine", "music"}) {
    std::vector<float> s;
    synthesize(name, 12.0f, 8000, s);
    float step = 0;
    // The largest jump between neighbours inside the clip is the yardstick: the jump from the last
    // sample back to the first may not exceed it, or the seam would be heard.
    for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::fabs(s[i] - s[i - 1]));
    EXPECT_LE(std::fabs(s.front() - s.back()), step) << name;
  }
}

TEST(SoftClip, QuietPassesLoudBendsBelowOne) {
  struct Case {
    float in, lo, hi;
  } cases[] = {{0, 0, 0},           {0.5f, 0.5f, 0.5f},  {0.75f, 0.75f, 0.75f},
               {1.0f, 0.9f, 0.98f}, {3.0f, 0.99f, 1.0f}, {-3.0f, -1.0f, -0.99f}};
  for (auto& c : cases) {
    EXPECT_GE(softClip(c.in), c.lo) << c.in;
    EXPECT_LE(softClip(c.in), c.hi) << c.in;
  }
  // The curve must never turn downwards, or a louder input would come out quieter.
  for (float x = -4; x < 4; x += 0.01f) EXPECT_LE(softClip(x), softClip(x + 0.01f));
}

}  // namespace
}  // namespace rt::desktop
