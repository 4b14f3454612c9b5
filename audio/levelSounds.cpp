/*
 * Drives three looping sources and a set of one-shots from the state of the player's car. Each
 * frame listen works out target volumes and a pitch, follow eases the loops towards them, and
 * update then handles the indicator and the belt. Crashes are looked for in fixedUpdate, by
 * comparing the speeds of successive physics steps. Button and alert sounds take another path,
 * through the shared SoundCall player, with the local effects source as the fallback.
 */
#include "audio/levelSounds.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundCall.h"
#include "data/PrefKeys.h"
#include "level/gamePlayManager.h"
#include "platform/bodies/bodies.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"
#include "platform/vehicle/vehicle.h"

namespace {

// Maps x linearly to 0..1 between the two bounds and clamps outside them; the bounds must differ,
// as their difference is the divisor.
float ramp(float x, float from, float to) {
  return std::clamp((x - from) / (to - from), 0.0f, 1.0f);
}

// The player's car, if it is out on the road (a hidden car makes no sound).
rt::CarController* liveCar() {
  rt::CarController* car = rt::findPlayerCar();
  return car && car->gameObject().live() ? car : nullptr;
}

}  // namespace

void levelSounds::start() {
  // A level played straight after start-up has not been through the menu's slider.
  rt::AudioListener::setVolume(rt::Prefs::getFloat(PrefKeys::Volume, 1.0f));
  // The loops start silent, so follow fades them in from nothing.
  for (auto* source : {engine.get(), tyres.get(), brakes.get()})
    if (source) source->volume = 0;
}

void levelSounds::listen() {
  // Reset before the early return, so that without a live car the loops fade to silence and the
  // engine pitch settles back at idle.
  engineTarget_ = squealTarget_ = brakeTarget_ = 0;
  pitchTarget_ = idlePitch;
  rt::CarController* car = liveCar();
  if (!car) return;
  const float kmh = car->speed();
  const float speedShare = std::clamp(kmh / topKmh, 0.0f, 1.0f);
  // With the engine on but control taken away, throttle counts as 0 and the engine note follows
  // speed alone.
  const bool driving = car->engineRunning && car->canControl;
  const float throttle = driving ? std::clamp(std::fabs(car->throttleInput), 0.0f, 1.0f) : 0;
  if (car->engineRunning) {
    // With the default settings, 70 km/h and half throttle give volume 0.12 + 0.15 + 0.05 = 0.32
    // and pitch 0.8 + 0.7 + 0.125 = 1.625.
    engineTarget_ = idleVolume + throttleVolume * throttle + speedVolume * speedShare;
    pitchTarget_ = idlePitch + (topPitch - idlePitch) * speedShare + throttlePitch * throttle;
  }
  auto* body = car->getComponent<rt::Rigidbody>();
  // Beyond 1 km/h backwards the brake input is ignored; the handbrake or a held body still counts
  // as full braking.
  const bool reversing = car->forwardSpeedKmh() < -1;
  float braking = reversing ? 0 : std::clamp(car->brakeInput, 0.0f, 1.0f);
  if (car->handbrakeInput || (body && body->drag() >= kHeldDrag)) braking = 1;
  if (kmh > 3) brakeTarget_ = brakeVolume * braking;
  float slide = 0;
  if (body) {
    rt::Vec3 v = body->velocity(), ahead = car->transform().forward();
    // Taking the forward part out of the velocity leaves the sideways slip; clearing y keeps bumps
    // and drops from squealing. A slip of 3.25 m/s gives (3.25 - 1.5) / 3.5 = 0.5.
    rt::Vec3 side = v - ahead * rt::dot(v, ahead);
    side.y = 0;
    slide = ramp(side.length(), kSlideFrom, kSlideFull);
  }
  // Braking squeals from half strength up and reaches at most 0.7, so a full slide stays louder:
  // braking at 0.75 gives 0.35. The larger of the two causes wins; they do not add up.
  if (kmh > kHardBrakeFromKmh) slide = std::max(slide, ramp(braking, 0.5f, 1.0f) * 0.7f);
  squealTarget_ = tyreVolume * slide;
}

void levelSounds::follow(rt::Handle<rt::AudioSource>& source, float volume, float pitch, float dt) {
  rt::AudioSource* s = source.get();
  if (!s) return;
  // The exponential makes the easing independent of the frame rate: two short frames move the
  // value as far as one of their combined length. At the default smoothing, a 1/60 s frame covers
  // about 12% of the gap.
  const float k = 1 - std::exp(-smoothing * dt);
  s->volume += (volume - s->volume) * k;
  s->pitch += (pitch - s->pitch) * k;
}

void levelSounds::update() {
  // Unscaled time lets the loops go on fading while the time scale is 0.
  const float dt = rt::Time::unscaledDeltaTime();
  listen();
  follow(engine, engineTarget_, pitchTarget_, dt);
  follow(tyres, squealTarget_, 1, dt);
  follow(brakes, brakeTarget_, 1, dt);
  indicator(dt);
  if (gamePlayManager* conduct = gamePlayManager::instance.get()) {
    // Clicks on the change from unbuckled to buckled, not for as long as the belt is worn.
    if (conduct->wearSeatBelt && !beltWas_) effect(beltSound);
    beltWas_ = conduct->wearSeatBelt;
  }
}

// Real time, so the blinker keeps its beat through the tutorial's slow motion; a paused game
// (or a hidden car) holds it.
void levelSounds::indicator(float dt) {
  gamePlayManager* conduct = gamePlayManager::instance.get();
  const bool on = conduct && (conduct->leftIndicatorOn || conduct->rightIndicatorOn) &&
                  rt::Time::timeScale() > 0 && liveCar();
  // Switching on ticks at once and restarts the beat, also when a pause ends with the indicator
  // still on.
  if (on && !indicatorWas_) {
    tickClock_ = 0;
    effect(tickSound);
  } else if (on) {
    tickClock_ += dt;
    if (tickClock_ >= kTickPeriod) {
      // Subtracting the period rather than clearing the clock carries the overshoot into the next
      // beat, so late frames do not make it drift.
      tickClock_ -= kTickPeriod;
      effect(tickSound);
    }
  }
  indicatorWas_ = on;
}

void levelSounds::fixedUpdate() {
  rt::CarController* car = liveCar();
  if (!car) {
    // A negative speed means no earlier reading, so a car that comes back at a standstill is not
    // taken for a crash.
    lastKmh_ = -1;
    return;
  }
  const float kmh = car->speed();
  const double now = rt::Time::time();
  // Going from 50 to 43 km/h in one step thumps; another such drop within the quiet time does not,
  // though the speed is still recorded.
  if (lastKmh_ >= 0 && lastKmh_ - kmh >= kCrashDropKmh && now - lastCrash_ >= kCrashQuiet) {
    lastCrash_ = now;
    effect(crashSound);
  }
  lastKmh_ = kmh;
}

void levelSounds::effect(const rt::ClipRef& clip) {
  if (rt::AudioSource* s = effects.get()) s->playOneShot(clip);
  // Counts tick requests even when there is no effects source to play them.
  if (clip == tickSound) ++ticks_;
}

void levelSounds::throughPlayer(const rt::ClipRef& clip) {
  if (SoundCall* player = SoundCall::instance.get())
    player->PlaySound(clip);
  else if (rt::AudioSource* s = effects.get())
    s->playOneShot(clip);
}

void levelSounds::buttonClick() {
  throughPlayer(clickSound);
}

void levelSounds::rewardChime() {
  throughPlayer(rewardSound);
}

void levelSounds::fineBuzz() {
  throughPlayer(fineSound);
}

RT_REFLECT(levelSounds, rt::Component) {
  t.field("engine", &levelSounds::engine);
  t.field("tyres", &levelSounds::tyres);
  t.field("brakes", &levelSounds::brakes);
  t.field("effects", &levelSounds::effects);
  t.field("clickSound", &levelSounds::clickSound);
  t.field("tickSound", &levelSounds::tickSound);
  t.field("beltSound", &levelSounds::beltSound);
  t.field("crashSound", &levelSounds::crashSound);
  t.field("rewardSound", &levelSounds::rewardSound);
  t.field("fineSound", &levelSounds::fineSound);
  t.field("idlePitch", &levelSounds::idlePitch);
  t.field("topPitch", &levelSounds::topPitch);
  t.field("topKmh", &levelSounds::topKmh);
  t.field("throttlePitch", &levelSounds::throttlePitch);
  t.field("idleVolume", &levelSounds::idleVolume);
  t.field("throttleVolume", &levelSounds::throttleVolume);
  t.field("speedVolume", &levelSounds::speedVolume);
  t.field("tyreVolume", &levelSounds::tyreVolume);
  t.field("brakeVolume", &levelSounds::brakeVolume);
  t.field("smoothing", &levelSounds::smoothing);
  t.readOnly("engineTarget", &levelSounds::engineTarget);
  t.readOnly("pitchTarget", &levelSounds::pitchTarget);
  t.readOnly("squealTarget", &levelSounds::squealTarget);
  t.readOnly("brakeTarget", &levelSounds::brakeTarget);
  t.readOnly("ticks", &levelSounds::ticks);
  t.op("buttonClick", &levelSounds::buttonClick);
  t.op("rewardChime", &levelSounds::rewardChime);
  t.op("fineBuzz", &levelSounds::fineBuzz);
}
