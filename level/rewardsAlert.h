// The seat-belt and indicator alerts of a level, as two pairs: [0] the reward, [1] the fine.
#pragma once

#include <vector>

#include "platform/core/engine.h"

struct rewardsAlert {
  std::vector<rt::Handle<rt::GameObject>> seatBelt;    // [0] belt fastened in time, [1] not
  std::vector<rt::Handle<rt::GameObject>> indicators;  // [0] left indicator on at a turn, [1] not
};
