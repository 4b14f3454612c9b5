/*
 * Builds a prize's log text and lists its fields for reflection.
 */
#include "menu/Reward.h"

std::string Reward::toString() const {
  return isCash() ? std::to_string(reward) + " " + unit : unit;
}

RT_RECORD(Reward) {
  t.field("unit", &Reward::unit);
  t.field("reward", &Reward::reward);
  t.field("sprite", &Reward::sprite);
}
