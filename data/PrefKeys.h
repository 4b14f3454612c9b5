// Every key of the preference store, spelled as stored data has it ("Stearing" and "BtnControll"
// included: renaming one would orphan what players already saved). The comment on each key gives
// its kind and what a reader gets while it is absent.
#pragma once

#include <string>
#include <string_view>

namespace PrefKeys {

inline constexpr std::string_view Cash = "Cash";                      // int, 0
inline constexpr std::string_view Coins = "Coins";                    // int, 0
inline constexpr std::string_view Car = "Car";                        // int, 0: selected car id
inline constexpr std::string_view LevelSelected = "LevelSelected";    // int, 0
inline constexpr std::string_view UnlockedLevel = "unlockedLevel";    // int, 0: highest open level
inline constexpr std::string_view Volume = "Volume";                  // float, 1.0
inline constexpr std::string_view Graphics = "Graphics";              // int, absent means high (3)
inline constexpr std::string_view Stearing = "Stearing";              // int, absent means wheel (1)
inline constexpr std::string_view BtnControll = "BtnControll";        // int, only its presence
inline constexpr std::string_view UserName = "userName";              // string, ""
inline constexpr std::string_view PlayerIcon = "PlayerIcon";          // int, 0
inline constexpr std::string_view Controller = "Controller";          // string, absent: "Steering"
inline constexpr std::string_view FirstTime = "FirstTime";            // int, 0
inline constexpr std::string_view Decal = "Decal";                    // int, 0
inline constexpr std::string_view LastRewardTime = "LastRewardTime";  // string, "": never claimed
inline constexpr std::string_view LastReward = "LastReward";          // int, 0
inline constexpr std::string_view DebugTime = "DebugTime";            // int, 0
// int, only its presence: a run before this one has started the ads (no first-run grace).
inline constexpr std::string_view AdsRunBefore = "AdsRunBefore";

// Per-item keys are the prefix with the index in plain decimal right after it.
inline constexpr std::string_view UnlockedCarPrefix = "unlockedCar";  // + car id: 1 owned
inline constexpr std::string_view UnlockedLevelPrefix =
    "unlockedLevel";  // + level: 1 video-unlocked

inline std::string indexed(std::string_view prefix, int index) {
  return std::string(prefix) + std::to_string(index);
}

// Values of the settings keys.
inline constexpr int kGraphicsLow = 1;
inline constexpr int kGraphicsMedium = 2;
inline constexpr int kGraphicsHigh = 3;
inline constexpr int kStearingWheel = 1;
inline constexpr int kStearingButtons = 0;
inline constexpr int kOwned = 1;

}  // namespace PrefKeys
