/*
 * Draws a piece by weight, turns the wheel to it over several frames and reports it. A request
 * goes from Spin to begin, which picks the piece before any motion, then through the turnTo
 * routine to settle, which calls the slot and starts the next queued request. The flag spinning_
 * decides whether a request starts or queues, and angle_ carries the resting angle from one spin
 * to the next. awake has to run before the first spin, because it seeds the random source and
 * numbers the pieces that turnTo aims at.
 */
#include "platform/wheel/prize_wheel.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/time.h"

namespace rt {

namespace {

// Infinite or negative chances are a scene's typing error; they count as no chance at all.
double weight(const WheelPiece& p) {
  return std::isfinite(p.chance) && p.chance > 0 ? p.chance : 0.0;
}

// Cubic ease-out, fast at first and slow at the end. At t = 0.5 the rest is 0.5, so 1 - 0.125 =
// 0.875 of the travel is already done.
float easeOut(float t) {
  float rest = 1 - t;
  return 1 - rest * rest * rest;
}

}  // namespace

void PrizeWheel::awake() {
  random_.seed(seed != 0 ? static_cast<uint32_t>(seed) : std::random_device{}());
  bool anyChance = false;
  for (size_t i = 0; i < pieces.size(); ++i) {
    WheelPiece& p = pieces[i];
    // Overwrites whatever index the scene data held, since turnTo multiplies it by the slice to
    // find the angle.
    p.index = static_cast<int>(i);
    anyChance = anyChance || weight(p) > 0;
    if (!std::isfinite(p.chance) || p.chance < 0)
      Log::error("PrizeWheel on \"" + gameObject().path() + "\": piece " + std::to_string(i) +
                 " (\"" + p.label + "\") has the chance " + std::to_string(p.chance) +
                 "; it is never picked");
  }
  if (pieces.empty())
    Log::error("PrizeWheel on \"" + gameObject().path() + "\" has no pieces; it cannot spin");
  else if (!anyChance)
    Log::error("PrizeWheel on \"" + gameObject().path() +
               "\": no piece has a chance; every piece is as likely as the others");
  // Takes over the angle the scene gave the circle, so the first spin starts from there without a
  // jump.
  angle_ = circle().transform().localEulerAngles().z;
}

// Walks the running sum of weights until it passes u times the total. With chances 50, 30 and 20,
// u = 0.6 gives the target 60; the sums are 50, then 80, so the second piece is returned.
const WheelPiece* PrizeWheel::pick(double u) const {
  if (pieces.empty()) return nullptr;
  double total = 0;
  for (const auto& p : pieces) total += weight(p);
  if (total <= 0) {
    // Equal shares by position: with 4 pieces, u = 0.6 gives 2.4, cut to index 2. The min keeps a
    // u of 1 inside the vector.
    size_t i = static_cast<size_t>(u * static_cast<double>(pieces.size()));
    return &pieces[std::min(i, pieces.size() - 1)];
  }
  const double target = u * total;
  double reach = 0;
  const WheelPiece* last = nullptr;
  for (const auto& p : pieces) {
    // Skipped so that a piece without a chance cannot become the fallback in last.
    if (weight(p) <= 0) continue;
    reach += weight(p);
    last = &p;
    if (target < reach) return &p;
  }
  return last;  // u just under 1 with rounding in the sum
}

void PrizeWheel::Spin() {
  if (pieces.empty()) {
    Log::error("PrizeWheel on \"" + gameObject().path() + "\" has no pieces; the spin is ignored");
    return;
  }
  if (spinning_) {
    ++queued_;
    return;
  }
  begin();
}

void PrizeWheel::begin() {
  // The generator yields 32 bits, so dividing by 2^32 keeps u below 1, as pick expects.
  const double u = static_cast<double>(random_()) / 4294967296.0;
  const WheelPiece* piece = pick(u);
  spinning_ = true;
  // A spin that was asked for is owed its result even if the panel is hidden meanwhile.
  startRoutine(turnTo(*piece), RoutineOptions{.survivesHide = true});
}

// The piece comes by value, so the coroutine holds its own copy across frames even if pieces
// changes meanwhile.
Routine PrizeWheel::turnTo(WheelPiece piece) {
  const float slice = 360.0f / static_cast<float>(pieces.size());
  const float from = angle_;
  const float to = slice * static_cast<float>(piece.index);
  // The inner fmod can be negative, so a full turn is added and the sum wrapped again: from 270 to
  // 90 gives -180, then 180 forward.
  const float forward = std::fmod(std::fmod(to - from, 360.0f) + 360.0f, 360.0f);
  const float travel = 360.0f * static_cast<float>(std::max(spinTurns, 0)) + forward;
  const float duration = std::max(spinDuration, 0.0f);
  float elapsed = 0;
  // A duration of zero skips the loop, and with it the division by duration.
  while (elapsed < duration) {
    co_await nextFrame();
    elapsed += Time::deltaTime();
    float t = std::min(elapsed / duration, 1.0f);
    angle_ = std::fmod(from + travel * easeOut(t), 360.0f);
    circle().transform().setLocalEulerAngles({0, 0, angle_});
  }
  // Lands on the exact target, so rounding in the eased steps does not carry into the next spin.
  angle_ = std::fmod(to, 360.0f);
  circle().transform().setLocalEulerAngles({0, 0, angle_});
  settle(piece);
}

void PrizeWheel::settle(const WheelPiece& piece) {
  // Cleared before the slot runs, so a Spin called from inside it begins at once. The check after
  // the slot then sees the flag set again and leaves the queue to the end of that spin.
  spinning_ = false;
  // The slot may replace itself or ask for another spin while it runs.
  SpinEnd onEnd = onSpinEnd_;
  if (onEnd) onEnd(piece);
  if (!spinning_ && queued_ > 0) {
    --queued_;
    begin();
  }
}

GameObject& PrizeWheel::circle() const {
  GameObject* c = wheelCircle.get();
  return c ? *c : gameObject();
}

RT_RECORD(WheelPiece) {
  t.field("index", &WheelPiece::index);
  t.field("label", &WheelPiece::label);
  t.field("amount", &WheelPiece::amount);
  t.field("chance", &WheelPiece::chance);
}

RT_REFLECT(PrizeWheel, Component) {
  t.field("pieces", &PrizeWheel::pieces);
  t.field("wheelCircle", &PrizeWheel::wheelCircle);
  t.field("spinDuration", &PrizeWheel::spinDuration);
  t.field("spinTurns", &PrizeWheel::spinTurns);
  t.field("seed", &PrizeWheel::seed);
  t.readOnly("isSpinning", &PrizeWheel::isSpinning);
  t.readOnly("queuedSpins", &PrizeWheel::queuedSpins);
  t.op("Spin", &PrizeWheel::Spin);
}

}  // namespace rt
