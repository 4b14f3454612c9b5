// The sounds of driving: the engine's note follows the speed and the throttle, the tyres squeal
// when the car slides or brakes hard, the brakes rush while they work, a crash thumps, the
// indicator ticks while it is on and the belt clicks into its buckle. The level's buttons click
// and its alerts chime or buzz through the app's sound player (SoundCall).
//
// Everything follows the player's car as the vehicle package reports it; a hidden car (paused,
// level over) falls silent. The loops sit under the music: none is louder than the music source.
#pragma once

#include "platform/audio/audio.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"

class levelSounds : public rt::Component {
 public:
  static constexpr double kTickPeriod = 0.72;     // s of real time: one tick and one tock
  static constexpr float kCrashDropKmh = 6;       // speed lost in one physics step: a crash
  static constexpr double kCrashQuiet = 0.5;      // s before a second thump
  static constexpr float kSlideFrom = 1.5f;       // m/s sideways: the tyres start to squeal
  static constexpr float kSlideFull = 5.0f;       // m/s sideways: full squeal
  static constexpr float kHardBrakeFromKmh = 20;  // hard braking above this squeals too
  static constexpr float kHeldDrag = 5;           // a body drag this high is the hold-to-brake

  rt::Handle<rt::AudioSource> engine;   // looping, the engine clip
  rt::Handle<rt::AudioSource> tyres;    // looping, the squeal
  rt::Handle<rt::AudioSource> brakes;   // looping, the brakes' rush
  rt::Handle<rt::AudioSource> effects;  // one-shots: crash, tick, buckle
  rt::ClipRef clickSound, tickSound, beltSound, crashSound, rewardSound, fineSound;

  // The engine: pitch from idle to top as the speed rises, a little more under throttle; the
  // volume rises with the throttle and a little with speed.
  float idlePitch = 0.8f;
  float topPitch = 2.2f;
  float topKmh = 140;
  float throttlePitch = 0.25f;
  float idleVolume = 0.12f;
  float throttleVolume = 0.3f;
  float speedVolume = 0.1f;
  float tyreVolume = 0.4f;
  float brakeVolume = 0.3f;
  float smoothing = 8;  // per second: how fast the loops follow the car

  void start() override;
  void update() override;
  void fixedUpdate() override;

  // Bound to the level's buttons and alerts.
  void buttonClick();
  void rewardChime();
  void fineBuzz();

  // What the loops are asked for now (before smoothing), for the tests and the inspector.
  float engineTarget() const { return engineTarget_; }
  float pitchTarget() const { return pitchTarget_; }
  float squealTarget() const { return squealTarget_; }
  float brakeTarget() const { return brakeTarget_; }
  int ticks() const { return ticks_; }

 private:
  float engineTarget_ = 0, pitchTarget_ = 1, squealTarget_ = 0, brakeTarget_ = 0;
  float lastKmh_ = -1;
  double lastCrash_ = -1e9;
  bool beltWas_ = false;
  bool indicatorWas_ = false;
  double tickClock_ = 0;
  int ticks_ = 0;

  void listen();
  void follow(rt::Handle<rt::AudioSource>& source, float volume, float pitch, float dt);
  void indicator(float dt);
  void effect(const rt::ClipRef& clip);
  void throughPlayer(const rt::ClipRef& clip);
};
