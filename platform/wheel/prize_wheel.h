// A wheel of prizes: pieces with a label, a cash amount and a chance; a spin request; one
// end-of-spin slot that the screen around it fills before each spin. The pick is weighted by
// the chances and drawn from a seedable random source, so a test or a designer's replay can fix
// the outcome; the wheel then turns in game time and settles with the chosen piece under the
// pointer at the top.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace rt {

class GameObject;

struct WheelPiece {
  int index = 0;  // its place in the wheel's pieces, set by the wheel when it wakes
  std::string label;
  int amount = 0;    // the prize in cash
  float chance = 0;  // weight in percent; the weights need not add up to 100
};

class PrizeWheel : public Component {
 public:
  using SpinEnd = std::function<void(const WheelPiece&)>;

  // Piece i is drawn i slices clockwise from the top, so the wheel shows it under the pointer
  // when turned i slices the other way.
  std::vector<WheelPiece> pieces;
  Handle<GameObject> wheelCircle;  // the part that turns; the wheel's own object when empty
  float spinDuration = 4;          // seconds of game time from the request to the result
  int spinTurns = 5;               // whole turns before it settles
  int seed = 0;                    // 0: a different draw every run

  void awake() override;

  // Starts a spin. A request made while the wheel turns is kept and spun as soon as the current
  // spin has ended, so every request ends in exactly one call of the slot.
  void Spin();
  // Replaces the end-of-spin slot; the slot in place when a spin ends is the one called.
  void setSpinEnd(SpinEnd onEnd) { onSpinEnd_ = std::move(onEnd); }
  void setSeed(uint32_t value) { random_.seed(value); }

  bool isSpinning() const { return spinning_; }
  int queuedSpins() const { return queued_; }
  float angle() const { return angle_; }  // of wheelCircle, degrees about its z axis, 0..360

  // The piece a draw u in [0, 1) lands on, each piece taking a share of the range in
  // proportion to its chance. Null only for a wheel without pieces.
  const WheelPiece* pick(double u) const;

 private:
  std::mt19937 random_;
  SpinEnd onSpinEnd_;
  bool spinning_ = false;
  int queued_ = 0;
  float angle_ = 0;

  void begin();
  Routine turnTo(WheelPiece piece);
  void settle(const WheelPiece& piece);
  GameObject& circle() const;
};

}  // namespace rt
