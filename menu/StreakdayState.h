// What a day tile of the daily-reward window shows. The numbers are what scene files store.
#pragma once

enum class StreakdayState { UNCLAIMED_AVAILABLE = 0, UNCLAIMED_UNAVAILABLE = 1, CLAIMED = 2 };
