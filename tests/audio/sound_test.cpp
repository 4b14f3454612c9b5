// The sound-effect player that outlives scene loads, and the end-of-level sound on its own.
#include <gtest/gtest.h>

#include <string>

#include "audio/CompleteSound.h"
#include "audio/SoundCall.h"
#include "platform/audio/audio.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace {

// Gives a scene whose sound player carries the given tag, with the looping music source on its
// Speaker child. The tag is the only difference between two such scenes, which is how a test tells
// whose player survived. It is pasted between the JSON quotes unescaped, so it must hold no quote
// or backslash.
std::string sceneWithPlayer(const char* tag) {
  return std::string(R"({"objects": [
      {"name": "SoundCall", "tag": ")") +
         tag + R"(", "scripts": [{"class": "SoundCall", "gameplay": "SoundCall/Speaker"}],
       "children": [{"name": "Speaker", "scripts": [
           {"class": "AudioSource", "clip": "levelMusic", "loop": true, "playOnAwake": true}]}]},
      {"name": "Scenery"}]})";
}

// The asset table and the audio log are reached through static calls, so each test resets them
// before it counts anything. The log capture is declared ahead of the engine and therefore exists
// before the engine is built and until after it is gone.
class Sounds : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::Assets::reload();
    rt::AudioLog::clear();
  }
  rt::LogCapture logs;
  rt::Engine engine;
};

TEST_F(Sounds, ThreeScenesWithAPlayerLeaveTheFirstOnePlaying) {
  for (const char* scene : {"A", "B", "C"}) {
    ASSERT_TRUE(engine.loadSceneText(sceneWithPlayer(scene), scene));
    engine.runFrame(1.0 / 60);
    engine.runFrame(1.0 / 60);
  }
  // Hidden objects are included so that a second player that was merely switched off would still
  // be counted.
  auto players = engine.findAll<SoundCall>(/*includeHidden=*/true);
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(players[0]->gameObject().tag(), "A");
  EXPECT_EQ(SoundCall::instance.get(), players[0]);
  // Playing is checked on the child, so the Speaker has to come through the loads together with
  // its parent.
  auto* speaker = players[0]->gameObject().find("Speaker")->getComponent<rt::AudioSource>();
  EXPECT_TRUE(speaker->isPlaying()) << "the survivor's source plays on through the loads";
}

TEST_F(Sounds, EffectsOverlapOnThePlayersSource) {
  ASSERT_TRUE(engine.loadSceneText(sceneWithPlayer("A"), "A"));
  engine.runFrame(1.0 / 60);
  SoundCall* player = SoundCall::instance.get();
  ASSERT_NE(player, nullptr);
  player->PlaySound(std::string("levelClick"));
  player->PlaySound(rt::Assets::clip("levelAlert"));
  EXPECT_EQ(rt::AudioLog::count(rt::AudioEvent::Kind::OneShot, "levelClick"), 1u);
  EXPECT_EQ(rt::AudioLog::count(rt::AudioEvent::Kind::OneShot, "levelAlert"), 1u);
  // No Stop event means that neither effect cut off the other or the music on the source.
  EXPECT_EQ(rt::AudioLog::count(rt::AudioEvent::Kind::Stop), 0u);
  player->PlaySound(std::string("noSuchSound"));
  EXPECT_TRUE(logs.contains("no sound \"noSuchSound\"", rt::LogLevel::Error));
}

// The panel starts inactive, so its sound waits for setActive. No frame runs between that call and
// the checks: disabling the music, playing levelWin and setting the time scale to 0 must all
// happen within it. The missing level controller costs an error in the log, not the sound.
TEST_F(Sounds, EndOfLevelSoundWithoutALevelControllerStillPlaysAndFreezes) {
  ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
      {"name": "Music", "scripts": [{"class": "AudioSource", "clip": "levelMusic", "loop": true,
                                     "playOnAwake": true}]},
      {"name": "Panel", "active": false, "scripts": [
          {"class": "CompleteSound", "bgm": "Music", "_clip": "levelWin"}, {"class": "AudioSource"}]}]})",
                                   "no controller"));
  engine.runFrame(1.0 / 60);
  engine.find("Panel")->setActive(true);
  EXPECT_FALSE(engine.find("Music")->getComponent<rt::AudioSource>()->enabled());
  EXPECT_EQ(rt::AudioLog::count(rt::AudioEvent::Kind::Play, "levelWin"), 1u);
  EXPECT_EQ(rt::Time::timeScale(), 0.0f);
  EXPECT_TRUE(logs.contains("without a started level controller", rt::LogLevel::Error));
}

}  // namespace
