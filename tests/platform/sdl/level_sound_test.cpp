// What a player hears in a level, recorded from the mixer frame by frame while the level runs in
// a window: the loudness rises with the throttle, and the indicator ticks on its beat. Also the
// keys against the level's end panels. The Window* suites run under Xvfb (frontend.window).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "audio/levelSounds.h"
#include "level/GameManager.h"
#include "level/gamePlayManager.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/systems.h"
#include "platform/core/time.h"
#include "platform/sdl/controls.h"
#include "platform/sdl/desktop_frontend.h"
#include "platform/sdl/mixer.h"
#include "platform/store/prefs.h"
#include "platform/vehicle/vehicle.h"

namespace rt::desktop {
namespace {

constexpr int kRate = 48000;
constexpr int kFps = 60;

class WindowLevelSound : public ::testing::Test {
 protected:
  std::unique_ptr<PrefStore> store = makeMemoryStore();
  Engine engine;
  EngineSystems systems{engine};
  Frontend front{engine};
  Mixer mixer{kRate, engine.assetDir()};
  std::vector<float> heard;  // the left channel of every frame played so far

  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "needs a display: run under xvfb-run";
    Prefs::use(store.get());
    Assets::reload();
    Input::reset();
    FrontendOptions o;
    o.vsync = false;
    o.sound = false;      // the test's own mixer records what the level plays
    o.liveInput = false;  // the test holds the throttle, not the window's keyboard
    o.width = 640;
    o.height = 360;
    o.drawInterval = 1.0 / 30;  // what is heard is the point: draw only some of the frames
    ASSERT_TRUE(front.open(o));
    AudioListener::setVolume(1);
    mixer.setListenerVolume(1);
    AudioLog::useBackend(&mixer);
    // The music is made on a worker the first time it is asked for; made beforehand, it starts
    // with the level on any machine, so every run hears the same stretch of it.
    if (auto music = Assets::clip("levelMusic")) mixer.samples(*music);
    ASSERT_TRUE(engine.loadSceneNow("T1_L0"));
  }
  void TearDown() override {
    AudioLog::useBackend(nullptr);
    Input::reset();
    front.close();
    Prefs::use(nullptr);
  }
  // One frame drawn and its sixtieth of a second of sound mixed, as the device would pull it.
  void frame() {
    front.pumpEvents();
    front.beforeFrame();
    engine.runFrame(1.0 / kFps);
    mixer.update();
    std::vector<float> stereo(2 * kRate / kFps);
    mixer.render(stereo.data(), kRate / kFps);
    for (size_t i = 0; i < stereo.size(); i += 2) heard.push_back(stereo[i]);
  }
  void seconds(double s) {
    for (int i = 0; i < static_cast<int>(s * kFps); ++i) frame();
  }
  // The loudness (RMS) of the last `s` seconds heard.
  float loudness(double s) const {
    size_t n = std::min(heard.size(), static_cast<size_t>(s * kRate));
    double sum = 0;
    for (size_t i = heard.size() - n; i < heard.size(); ++i) sum += heard[i] * heard[i];
    return n ? static_cast<float>(std::sqrt(sum / n)) : 0;
  }
  // Where sounds start in the last `s` seconds: the sample rises above `threshold` after at
  // least `quiet` seconds below it. In seconds from the start of that stretch.
  std::vector<double> onsets(double s, float threshold, double quiet = 0.1) const {
    size_t n = std::min(heard.size(), static_cast<size_t>(s * kRate));
    size_t from = heard.size() - n, last = 0;
    bool any = false;
    std::vector<double> at;
    for (size_t i = from; i < heard.size(); ++i) {
      if (std::fabs(heard[i]) < threshold) continue;
      if (!any || static_cast<double>(i - last) / kRate >= quiet)
        at.push_back(static_cast<double>(i - from) / kRate);
      any = true;
      last = i;
    }
    return at;
  }
  AudioSource* source(const char* path) {
    GameObject* o = engine.find(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->getComponent<AudioSource>() : nullptr;
  }
};

TEST_F(WindowLevelSound, TheLevelGetsLouderAndHigherWithTheThrottle) {
  // The belt judged already, so no alert plays over the engine while it speeds up.
  seconds(0.5);
  gamePlayManager* conduct = gamePlayManager::instance.get();
  ASSERT_NE(conduct, nullptr);
  conduct->oneTimeSeatBelt = true;
  // The music's own swells would blur the engine's rise: this listens to the car alone.
  AudioSource* music = source("Music");
  ASSERT_NE(music, nullptr);
  music->mute = true;
  seconds(2);
  const float idle = loudness(1.5);
  AudioSource* engineSound = source("LevelSounds/Engine");
  ASSERT_NE(engineSound, nullptr);
  const float idlePitch = engineSound->pitch;

  Input::setHeld("throttle", true);
  seconds(3);
  const float throttle = loudness(1.5);
  CarController* car = findPlayerCar();
  ASSERT_NE(car, nullptr);
  EXPECT_GT(car->speed(), 15) << "the car drove off";
  EXPECT_GT(throttle, idle * 2) << "idle " << idle << ", throttle " << throttle;
  EXPECT_GT(engineSound->pitch, idlePitch + 0.3f);
  std::printf("level loudness (RMS): idle %.4f, full throttle %.4f; engine pitch %.2f -> %.2f\n",
              idle, throttle, idlePitch, engineSound->pitch);

  // Off the throttle the engine falls back towards its idle note.
  Input::setHeld("throttle", false);
  seconds(2);
  EXPECT_LT(loudness(1), throttle);
}

TEST_F(WindowLevelSound, TheIndicatorTicksOnItsBeatWhileItIsOn) {
  seconds(0.5);
  // Only the effects are left to hear.
  for (const char* path :
       {"Music", "LevelSounds/Engine", "LevelSounds/Tyres", "LevelSounds/Brakes"})
    if (AudioSource* s = source(path)) s->mute = true;
  seconds(0.5);
  EXPECT_LT(loudness(0.4), 0.001f);
  gamePlayManager* conduct = gamePlayManager::instance.get();
  ASSERT_NE(conduct, nullptr);
  conduct->leftIndicatorActive();
  seconds(3);
  std::vector<double> ticks = onsets(3, 0.02f);
  ASSERT_GE(ticks.size(), 8u);
  // A tick and a tock in every period: the sounds come at half the period.
  const double half = levelSounds::kTickPeriod / 2;
  for (size_t i = 1; i < ticks.size(); ++i)
    EXPECT_NEAR(ticks[i] - ticks[i - 1], half, 0.02) << "between sounds " << i - 1 << " and " << i;
  std::printf("indicator: %zu sounds in 3 s, first gap %.3f s\n", ticks.size(),
              ticks[1] - ticks[0]);

  conduct->leftIndicatorActive();  // off again
  seconds(1);                      // the last tock rings out
  seconds(1);
  EXPECT_TRUE(onsets(1, 0.02f).empty()) << "still ticking with the indicator off";
}

// After the level is over the keys that drive and pause find nothing to work: the controls are
// put away with the level. Revive brings them back.
class LevelEndKeys : public ::testing::Test {
 protected:
  Engine engine;
  EngineSystems systems{engine};
  Controls controls;
  void SetUp() override {
    Prefs::deleteAll();
    Assets::reload();
    Input::reset();
    ASSERT_TRUE(engine.loadSceneNow("T1_L0"));
    engine.runFrame(1.0 / kFps);
  }
  void TearDown() override { Input::reset(); }
  void tap(SDL_Keycode k) {
    controls.keyDown(engine, k, KMOD_NONE);
    controls.apply();
    controls.keyUp(engine, k);
    controls.apply();
  }
  void pad(SDL_GameControllerButton b) {
    controls.padButton(engine, b, true);
    controls.apply();
    controls.padButton(engine, b, false);
    controls.apply();
  }
  bool paused() const { return engine.find("Canvas/PausePanel")->activeSelf(); }
};

TEST_F(LevelEndKeys, EscAndStartDoNothingBehindTheEndPanels) {
  struct Case {
    const char* end;
    void (GameManager::*op)();
  };
  for (Case c : {Case{"failed", &GameManager::onLevelFailed},
                 Case{"complete", &GameManager::onLevelComplete}}) {
    SCOPED_TRACE(c.end);
    SetUp();
    GameManager* level = GameManager::instance.get();
    ASSERT_NE(level, nullptr);
    (level->*c.op)();
    engine.runFrame(1.0 / kFps);
    ASSERT_EQ(Time::timeScale(), 0.0f);
    tap(SDLK_ESCAPE);
    pad(SDL_CONTROLLER_BUTTON_START);
    EXPECT_FALSE(paused());
    EXPECT_EQ(Time::timeScale(), 0.0f) << "time must stay frozen behind the panel";
    EXPECT_EQ(buttonBoundTo(engine, "seatBeltDone"), nullptr);
    EXPECT_EQ(pressAreaBoundTo(engine, "pointerDown"), nullptr);
  }
}

TEST_F(LevelEndKeys, AfterReviveEscPausesAgain) {
  GameManager* level = GameManager::instance.get();
  ASSERT_NE(level, nullptr);
  level->onLevelFailed();
  engine.runFrame(1.0 / kFps);
  Button* revive = engine.find("Canvas/LevelFailed/Revive")->getComponent<Button>();
  revive->click();
  engine.runFrame(1.0 / kFps);
  ASSERT_EQ(Time::timeScale(), 1.0f);
  tap(SDLK_ESCAPE);
  EXPECT_TRUE(paused());
  EXPECT_EQ(Time::timeScale(), 0.0f);
}

}  // namespace
}  // namespace rt::desktop
