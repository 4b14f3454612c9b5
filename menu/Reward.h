// One day's prize of the daily-reward calendar, as designers set it on the calendar.
#pragma once

#include <string>

#include "platform/core/assets.h"

struct Reward {
  std::string unit;  // the prize's name or unit ("Cash", "Golden Badge")
  int reward = 0;    // 1 or more: that much cash; 0 or less: a prize without an amount
  rt::TextureRef sprite;

  bool isCash() const { return reward >= 1; }
  // What the claim log names: "100 Cash", or the unit alone for a prize without an amount.
  std::string toString() const;
};
