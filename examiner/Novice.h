// A new player at the keyboard, in place of the examiner's own hands and feet: what the examiner
// would do becomes keys held or not, and late. Steering is full left, nothing or full right (the
// car's ramp turns taps into part lock, as it does for a player); the throttle and the brake are
// on or off, kept by watching the speedometer; and every decision comes a reaction time after
// the moment it was made for. Each seed is a different learner: a little slower or quicker to
// react, to tap, and a few km/h apart in what feels fast enough.
#pragma once

#include <cstdint>
#include <deque>

#include "examiner/Pilot.h"

namespace exam {

struct NoviceStyle {
  float reactionSeconds = 0.25f;
  float tapSeconds = 0.1f;   // the shortest press or let-go of a key
  float townKmh = 34;        // what the learner drives at in town ...
  float raceKmh = 70;        // ... and in a race
  float speedSlack = 3;      // km/h under the wish before the throttle goes back on
  float bendShare = 0.85f;   // of the examiner's speed through a bend
  float steerSlack = 0.15f;  // how far off the wheels may be before a key goes down
};

class Novice {
 public:
  static constexpr float kSeesMetres = 60;  // the route as far as the screen shows it

  explicit Novice(uint32_t seed);
  const NoviceStyle& style() const { return style_; }

  // One physics step: `wish` is what the examiner's pilot would do now for `wantKmh`, `kmh` the
  // car's speed now (signed) and `wheel` where its steering ramp has the wheels (-1..1). The
  // keys' effect comes back as the car's throttle, brake and steering inputs.
  Controls step(const Controls& wish, float wantKmh, float kmh, float wheel, float dt);

 private:
  struct Seen {
    double at;
    Controls wish;
    float wantKmh, kmh;
  };
  NoviceStyle style_;
  std::deque<Seen> seen_;
  double now_ = 0;
  int steerKey_ = 0;  // -1 left, 0 none, 1 right
  double steerKeySince_ = -1e9;
  bool gas_ = false, brake_ = false;
};

}  // namespace exam
