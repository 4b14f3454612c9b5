/*
 * Turns an ad life-cycle event into the name it is reported under, by using the event's number as
 * an index into a constant table. The enumeration and the table must therefore keep the same
 * order, and nothing but the index comments ties them together. Within a kind of ad, names run
 * stage by stage in the order H, M, L. The exception is riAd from 86 on, which runs tier by tier:
 * displayed, closed, reward. Null entries mark values that have no name, and LogSender in
 * Admob_LogHelper sends nothing for them.
 */
#include "ads/AdmobEvents.h"

namespace {

// Indexed by value. Full-screen kinds spell the stage "NoInventery" and banners "NoInventory":
// both are the event names as reported, so neither is corrected here.
constexpr const char* kNames[kAdmobEventCount] = {
    "AdmobInitializing",              // 0
    "AdmobInitialized",               // 1
    "Admob_iAd_LoadRequest_H_Ecpm",   // 2
    "Admob_iAd_LoadRequest_M_Ecpm",   // 3
    "Admob_iAd_LoadRequest_L_Ecpm",   // 4
    "Admob_iAd_ShowCall_H_Ecpm",      // 5
    "Admob_iAd_ShowCall_M_Ecpm",      // 6
    "Admob_iAd_ShowCall_L_Ecpm",      // 7
    "Admob_iAd_WillDisplay_H_Ecpm",   // 8
    "Admob_iAd_WillDisplay_M_Ecpm",   // 9
    "Admob_iAd_WillDisplay_L_Ecpm",   // 10
    "Admob_iAd_Displayed_H_Ecpm",     // 11
    "Admob_iAd_Displayed_M_Ecpm",     // 12
    "Admob_iAd_Displayed_L_Ecpm",     // 13
    "Admob_iAd_NoInventery_H_Ecpm",   // 14
    "Admob_iAd_NoInventery_M_Ecpm",   // 15
    "Admob_iAd_NoInventery_L_Ecpm",   // 16
    "Admob_iAd_Closed_H_Ecpm",        // 17
    "Admob_iAd_Closed_M_Ecpm",        // 18
    "Admob_iAd_Closed_L_Ecpm",        // 19
    "Admob_iAd_Loaded_H_Ecpm",        // 20
    "Admob_iAd_Loaded_M_Ecpm",        // 21
    "Admob_iAd_Loaded_L_Ecpm",        // 22
    "Admob_AB_LoadRequest_H_Ecpm",    // 23
    "Admob_AB_LoadRequest_M_Ecpm",    // 24
    "Admob_AB_LoadRequest_L_Ecpm",    // 25
    "Admob_AB_ShowCall_H_Ecpm",       // 26
    "Admob_AB_ShowCall_M_Ecpm",       // 27
    "Admob_AB_ShowCall_L_Ecpm",       // 28
    "Admob_AB_Loaded_H_Ecpm",         // 29
    "Admob_AB_Loaded_M_Ecpm",         // 30
    "Admob_AB_Loaded_L_Ecpm",         // 31
    "Admob_AB_Displayed_H_Ecpm",      // 32
    "Admob_AB_Displayed_M_Ecpm",      // 33
    "Admob_AB_Displayed_L_Ecpm",      // 34
    "Admob_AB_NoInventory_H_Ecpm",    // 35
    "Admob_AB_NoInventory_M_Ecpm",    // 36
    "Admob_AB_NoInventory_L_Ecpm",    // 37
    "Admob_MB_LoadRequest_H_Ecpm",    // 38
    "Admob_MB_LoadRequest_M_Ecpm",    // 39
    "Admob_MB_LoadRequest_L_Ecpm",    // 40
    "Admob_MB_ShowCall_H_Ecpm",       // 41
    "Admob_MB_ShowCall_M_Ecpm",       // 42
    "Admob_MB_ShowCall_L_Ecpm",       // 43
    "Admob_MB_Loaded_H_Ecpm",         // 44
    "Admob_MB_Loaded_M_Ecpm",         // 45
    "Admob_MB_Loaded_L_Ecpm",         // 46
    "Admob_MB_Displayed_H_Ecpm",      // 47
    "Admob_MB_Displayed_M_Ecpm",      // 48
    "Admob_MB_Displayed_L_Ecpm",      // 49
    "Admob_MB_NoInventory_H_Ecpm",    // 50
    "Admob_MB_NoInventory_M_Ecpm",    // 51
    "Admob_MB_NoInventory_L_Ecpm",    // 52
    "Admob_rAd_LoadRequest_H_Ecpm",   // 53
    "Admob_rAd_LoadRequest_M_Ecpm",   // 54
    "Admob_rAd_LoadRequest_L_Ecpm",   // 55
    "Admob_rAd_ShowCall_H_Ecpm",      // 56
    "Admob_rAd_ShowCall_M_Ecpm",      // 57
    "Admob_rAd_ShowCall_L_Ecpm",      // 58
    "Admob_rAd_WillDisplay_H_Ecpm",   // 59
    "Admob_rAd_WillDisplay_M_Ecpm",   // 60
    "Admob_rAd_WillDisplay_L_Ecpm",   // 61
    "Admob_rAd_Displayed_H_Ecpm",     // 62
    "Admob_rAd_Displayed_M_Ecpm",     // 63
    "Admob_rAd_Displayed_L_Ecpm",     // 64
    "Admob_rAd_NoInventery_H_Ecpm",   // 65
    "Admob_rAd_NoInventery_M_Ecpm",   // 66
    "Admob_rAd_NoInventery_L_Ecpm",   // 67
    "Admob_rAd_Closed_H_Ecpm",        // 68
    "Admob_rAd_Closed_M_Ecpm",        // 69
    "Admob_rAd_Closed_L_Ecpm",        // 70
    "Admob_rAd_Loaded_H_Ecpm",        // 71
    "Admob_rAd_Loaded_M_Ecpm",        // 72
    "Admob_rAd_Loaded_L_Ecpm",        // 73
    nullptr,                          // 74 RewardedAdReward_H_ECPM: a reward is not reported
    nullptr,                          // 75 RewardedAdReward_M_ECPM: a reward is not reported
    nullptr,                          // 76 RewardedAdReward_L_ECPM: a reward is not reported
    "Admob_riAd_LoadRequest_H_Ecpm",  // 77
    "Admob_riAd_LoadRequest_M_Ecpm",  // 78
    "Admob_riAd_LoadRequest_L_Ecpm",  // 79
    "Admob_riAd_ShowCall_H_Ecpm",     // 80
    "Admob_riAd_ShowCall_M_Ecpm",     // 81
    "Admob_riAd_ShowCall_L_Ecpm",     // 82
    "Admob_riAd_NoInventery_H_Ecpm",  // 83
    "Admob_riAd_NoInventery_M_Ecpm",  // 84
    "Admob_riAd_NoInventery_L_Ecpm",  // 85
    "Admob_riAd_Displayed_H_Ecpm",    // 86
    "Admob_riAd_Closed_H_Ecpm",       // 87
    nullptr,  // 88 RewardedInterstitialAdReward_H_ECPM: a reward is not reported
    "Admob_riAd_Displayed_M_Ecpm",  // 89
    "Admob_riAd_Closed_M_Ecpm",     // 90
    nullptr,  // 91 RewardedInterstitialAdReward_M_ECPM: a reward is not reported
    "Admob_riAd_Displayed_L_Ecpm",  // 92
    "Admob_riAd_Closed_L_Ecpm",     // 93
    nullptr,  // 94 RewardedInterstitialAdReward_L_ECPM: a reward is not reported
};

}  // namespace

// Null means "do not report", and it covers both the reward entries and numbers outside the table,
// so a caller must test the result before building a string from it. For example, 24 gives
// "Admob_AB_LoadRequest_M_Ecpm", while 88 and -1 both give null. The names are string literals:
// they live as long as the program and are not to be freed.
const char* admobEventName(AdmobEvents event) {
  // A scoped enum does not convert to an integer by itself, hence the cast. A signed type keeps a
  // negative value negative, so the lower bound below can catch it.
  const auto value = static_cast<int32_t>(event);
  // An enum variable can hold a number that has no enumerator, for instance after a cast, so both
  // ends are checked before the table is read.
  if (value < 0 || value >= kAdmobEventCount) return nullptr;
  // An event added in the middle of the enumeration needs its row at the same place here, or each
  // later event reports its neighbour's name. The compiler rejects surplus rows, but missing ones
  // only leave null entries at the end, and those events go unreported without an error.
  return kNames[value];
}
