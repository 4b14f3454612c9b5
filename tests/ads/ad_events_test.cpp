// The analytics events of the ad life cycle, the level events, and the debug-log switch.
#include <gtest/gtest.h>

#include "ads/Admob_LogHelper.h"
#include "ads/Logging.h"
#include "ads_fixture.h"

namespace adtest {
namespace {

// Checks what Admob_LogHelper and Logging write to the fixture's two recorders, analytics and
// logs. One test walks the kEvents table, one sends numbers that are not in the enumeration, one
// flips the debug-line switch, and the last walks a table of level events. Both recorders keep
// adding up within a test, so the two table loops call clearRecords before each row and then
// expect exactly one event. Where a message goes out as an event, the debug log carries it too
// while the Logs switch is false.
class AdEvents : public AdsTest {};

// One row of kEvents. The number is written out beside the enumerator instead of being derived
// from it, so inserting or moving a value in the enumeration fails the test and does not pass
// unseen.
struct EventCase {
  AdmobEvents event;
  // Runs from 0 to 94. From 2 to 85 each kind of event takes three consecutive numbers for H, M
  // and L; 86 to 94 go Displayed, Closed, Reward for one tier and then for the next.
  int value;
  const char* name;  // null: the value sends nothing
};

// Every value of the enumeration with the event name it sends.
const EventCase kEvents[] = {
    {AdmobEvents::Initializing, 0, "AdmobInitializing"},
    {AdmobEvents::Initialized, 1, "AdmobInitialized"},
    {AdmobEvents::LoadInterstitial_High_Ecpm, 2, "Admob_iAd_LoadRequest_H_Ecpm"},
    {AdmobEvents::LoadInterstitial_Medium_Ecpm, 3, "Admob_iAd_LoadRequest_M_Ecpm"},
    {AdmobEvents::LoadIntersitiatial_Low_Ecpm, 4, "Admob_iAd_LoadRequest_L_Ecpm"},
    {AdmobEvents::ShowInterstitial_High_Ecpm, 5, "Admob_iAd_ShowCall_H_Ecpm"},
    {AdmobEvents::ShowInterstitial_Medium_Ecpm, 6, "Admob_iAd_ShowCall_M_Ecpm"},
    {AdmobEvents::ShowIntersititial_Low_Ecpm, 7, "Admob_iAd_ShowCall_L_Ecpm"},
    {AdmobEvents::Interstitial_WillDisplay_High_Ecpm, 8, "Admob_iAd_WillDisplay_H_Ecpm"},
    {AdmobEvents::Interstitial_WillDisplay_Medium_Ecpm, 9, "Admob_iAd_WillDisplay_M_Ecpm"},
    {AdmobEvents::Interstitial_WillDisplay_Low_Ecpm, 10, "Admob_iAd_WillDisplay_L_Ecpm"},
    {AdmobEvents::Interstitial_Displayed_High_Ecpm, 11, "Admob_iAd_Displayed_H_Ecpm"},
    {AdmobEvents::Interstilial_Displayed_Medium_Ecpm, 12, "Admob_iAd_Displayed_M_Ecpm"},
    {AdmobEvents::Interstital_Displayed_Low_Ecpm, 13, "Admob_iAd_Displayed_L_Ecpm"},
    {AdmobEvents::Interstitial_NoInventory_High_Ecpm, 14, "Admob_iAd_NoInventery_H_Ecpm"},
    {AdmobEvents::Interstilial_NoInventory_Medium_Ecpm, 15, "Admob_iAd_NoInventery_M_Ecpm"},
    {AdmobEvents::Interstitial_NoInventory_Low_Ecpm, 16, "Admob_iAd_NoInventery_L_Ecpm"},
    {AdmobEvents::Interstitial_Closed_High_Ecpm, 17, "Admob_iAd_Closed_H_Ecpm"},
    {AdmobEvents::Interstitial_Closed_Medium_Ecpm, 18, "Admob_iAd_Closed_M_Ecpm"},
    {AdmobEvents::Interstitial_Closed_Low_Ecpm, 19, "Admob_iAd_Closed_L_Ecpm"},
    {AdmobEvents::Interstitial_Loaded_High_Ecpm, 20, "Admob_iAd_Loaded_H_Ecpm"},
    {AdmobEvents::Interstitial_Loaded_Medium_Ecpm, 21, "Admob_iAd_Loaded_M_Ecpm"},
    {AdmobEvents::Interstitial_Loaded_Low_Ecpm, 22, "Admob_iAd_Loaded_L_Ecpm"},
    {AdmobEvents::SmallBanner_Load_HighEcpm, 23, "Admob_AB_LoadRequest_H_Ecpm"},
    {AdmobEvents::SmallBanner_Load_MediumEcpm, 24, "Admob_AB_LoadRequest_M_Ecpm"},
    {AdmobEvents::SmallBanner_Load_LowEcpm, 25, "Admob_AB_LoadRequest_L_Ecpm"},
    {AdmobEvents::SmallBanner_Show_HighEcpm, 26, "Admob_AB_ShowCall_H_Ecpm"},
    {AdmobEvents::SmallBanner_Show_MediumEcpm, 27, "Admob_AB_ShowCall_M_Ecpm"},
    {AdmobEvents::SmallBanner_Show_LowEcpm, 28, "Admob_AB_ShowCall_L_Ecpm"},
    {AdmobEvents::SmallBanner_Loaded_HighEcpm, 29, "Admob_AB_Loaded_H_Ecpm"},
    {AdmobEvents::SmallBannner_Loaded_MediumEcpm, 30, "Admob_AB_Loaded_M_Ecpm"},
    {AdmobEvents::SmallBanner_Loaded_LowEcpm, 31, "Admob_AB_Loaded_L_Ecpm"},
    {AdmobEvents::SmallBanner_Displayed_HighEcpm, 32, "Admob_AB_Displayed_H_Ecpm"},
    {AdmobEvents::SmallBanner_Displayed_MediumEcpm, 33, "Admob_AB_Displayed_M_Ecpm"},
    {AdmobEvents::SmallBanner_Displayed_LowEcpm, 34, "Admob_AB_Displayed_L_Ecpm"},
    {AdmobEvents::SmallBanner_NoInventory_HighEcpm, 35, "Admob_AB_NoInventory_H_Ecpm"},
    {AdmobEvents::SmallBanner_NoInventory_MediumEcpm, 36, "Admob_AB_NoInventory_M_Ecpm"},
    {AdmobEvents::SmallBanner_NoInventory_LowEcpm, 37, "Admob_AB_NoInventory_L_Ecpm"},
    {AdmobEvents::MediumBanner_Load_HighEcpm, 38, "Admob_MB_LoadRequest_H_Ecpm"},
    {AdmobEvents::MediumBanner_Load_MediumEcpm, 39, "Admob_MB_LoadRequest_M_Ecpm"},
    {AdmobEvents::MediumBanner_Load_LowEcpm, 40, "Admob_MB_LoadRequest_L_Ecpm"},
    {AdmobEvents::MediumBanner_Show_HighEcpm, 41, "Admob_MB_ShowCall_H_Ecpm"},
    {AdmobEvents::MediumBanner_Show_MediumEcpm, 42, "Admob_MB_ShowCall_M_Ecpm"},
    {AdmobEvents::MediumBanner_Show_LowEcpm, 43, "Admob_MB_ShowCall_L_Ecpm"},
    {AdmobEvents::MediumBanner_Loaded_HighEcpm, 44, "Admob_MB_Loaded_H_Ecpm"},
    {AdmobEvents::MediumBanner_Loaded_MediumEcpm, 45, "Admob_MB_Loaded_M_Ecpm"},
    {AdmobEvents::MediumBanner_Loaded_LowEcpm, 46, "Admob_MB_Loaded_L_Ecpm"},
    {AdmobEvents::MediumBanner_Displayed_HighEcpm, 47, "Admob_MB_Displayed_H_Ecpm"},
    {AdmobEvents::MediumBanner_Displayed_MediumEcpm, 48, "Admob_MB_Displayed_M_Ecpm"},
    {AdmobEvents::MediumBanner_Displayed_LowEcpm, 49, "Admob_MB_Displayed_L_Ecpm"},
    {AdmobEvents::MediumBanner_NoInventory_HighEcpm, 50, "Admob_MB_NoInventory_H_Ecpm"},
    {AdmobEvents::MediumBanner_NoInventory_MediumEcpm, 51, "Admob_MB_NoInventory_M_Ecpm"},
    {AdmobEvents::MediumBanner_NoInventory_LowEcpm, 52, "Admob_MB_NoInventory_L_Ecpm"},
    {AdmobEvents::LoadRewardedVideo_High_Ecpm, 53, "Admob_rAd_LoadRequest_H_Ecpm"},
    {AdmobEvents::LoadRewardedVideo_Medium_Ecpm, 54, "Admob_rAd_LoadRequest_M_Ecpm"},
    {AdmobEvents::LoadRewardedVideo_Low_Ecpm, 55, "Admob_rAd_LoadRequest_L_Ecpm"},
    {AdmobEvents::ShowRewardedVideo_High_Ecpm, 56, "Admob_rAd_ShowCall_H_Ecpm"},
    {AdmobEvents::ShowRewardedVideo_Medium_Ecpm, 57, "Admob_rAd_ShowCall_M_Ecpm"},
    {AdmobEvents::ShowRewardedVideo_Low_Ecpm, 58, "Admob_rAd_ShowCall_L_Ecpm"},
    {AdmobEvents::RewardedVideo_WillDisplay_High_Ecpm, 59, "Admob_rAd_WillDisplay_H_Ecpm"},
    {AdmobEvents::RewardedVideo_WillDisplay_Medium_Ecpm, 60, "Admob_rAd_WillDisplay_M_Ecpm"},
    {AdmobEvents::RewardedVideo_WillDisplay_Low_Ecpm, 61, "Admob_rAd_WillDisplay_L_Ecpm"},
    {AdmobEvents::RewardedVideo_Displayed_High_Ecpm, 62, "Admob_rAd_Displayed_H_Ecpm"},
    {AdmobEvents::RewardedVideo_Displayed_Medium_Ecpm, 63, "Admob_rAd_Displayed_M_Ecpm"},
    {AdmobEvents::RewardedVideo_Displayed_Low_Ecpm, 64, "Admob_rAd_Displayed_L_Ecpm"},
    {AdmobEvents::RewardedVideo_NoInventory_High_Ecpm, 65, "Admob_rAd_NoInventery_H_Ecpm"},
    {AdmobEvents::RewardedVideo_NoInventory_Medium_Ecpm, 66, "Admob_rAd_NoInventery_M_Ecpm"},
    {AdmobEvents::RewardedVideo_NoInventory_Low_Ecpm, 67, "Admob_rAd_NoInventery_L_Ecpm"},
    {AdmobEvents::RewardedVideo_Closed_High_Ecpm, 68, "Admob_rAd_Closed_H_Ecpm"},
    {AdmobEvents::RewardedVideo_Closed_Medium_Ecpm, 69, "Admob_rAd_Closed_M_Ecpm"},
    {AdmobEvents::RewardedVideo_Closed_Low_Ecpm, 70, "Admob_rAd_Closed_L_Ecpm"},
    {AdmobEvents::RewardedVideo_Loaded_High_Ecpm, 71, "Admob_rAd_Loaded_H_Ecpm"},
    {AdmobEvents::RewardedVideo_Loaded_Medium_Ecpm, 72, "Admob_rAd_Loaded_M_Ecpm"},
    {AdmobEvents::RewardedVideo_Loaded_Low_Ecpm, 73, "Admob_rAd_Loaded_L_Ecpm"},
    {AdmobEvents::RewardedAdReward_H_ECPM, 74, nullptr},
    {AdmobEvents::RewardedAdReward_M_ECPM, 75, nullptr},
    {AdmobEvents::RewardedAdReward_L_ECPM, 76, nullptr},
    {AdmobEvents::LoadRewardedInterstitialAd_H_ECPM, 77, "Admob_riAd_LoadRequest_H_Ecpm"},
    {AdmobEvents::LoadRewardedInterstitialAd_M_ECPM, 78, "Admob_riAd_LoadRequest_M_Ecpm"},
    {AdmobEvents::LoadRewardedInterstitialAd_L_ECPM, 79, "Admob_riAd_LoadRequest_L_Ecpm"},
    {AdmobEvents::ShowRewardedInterstitialAd_H_ECPM, 80, "Admob_riAd_ShowCall_H_Ecpm"},
    {AdmobEvents::ShowRewardedInterstitialAd_M_ECPM, 81, "Admob_riAd_ShowCall_M_Ecpm"},
    {AdmobEvents::ShowRewardedInterstitialAd_L_ECPM, 82, "Admob_riAd_ShowCall_L_Ecpm"},
    {AdmobEvents::RewardedInterstitialNoInventory_H_ECPM, 83, "Admob_riAd_NoInventery_H_Ecpm"},
    {AdmobEvents::RewardedInterstitialNoInventory_M_ECPM, 84, "Admob_riAd_NoInventery_M_Ecpm"},
    {AdmobEvents::RewardedInterstitialNoInventory_L_ECPM, 85, "Admob_riAd_NoInventery_L_Ecpm"},
    {AdmobEvents::RewardedInterstitialAdDisplayed_H_ECPM, 86, "Admob_riAd_Displayed_H_Ecpm"},
    {AdmobEvents::RewardedInterstitialAdClosed_H_ECPM, 87, "Admob_riAd_Closed_H_Ecpm"},
    {AdmobEvents::RewardedInterstitialAdReward_H_ECPM, 88, nullptr},
    {AdmobEvents::RewardedInterstitialAdDisplayed_M_ECPM, 89, "Admob_riAd_Displayed_M_Ecpm"},
    {AdmobEvents::RewardedInterstitialAdClosed_M_ECPM, 90, "Admob_riAd_Closed_M_Ecpm"},
    {AdmobEvents::RewardedInterstitialAdReward_M_ECPM, 91, nullptr},
    {AdmobEvents::RewardedInterstitialAdDisplayed_L_ECPM, 92, "Admob_riAd_Displayed_L_Ecpm"},
    {AdmobEvents::RewardedInterstitialAdClosed_L_ECPM, 93, "Admob_riAd_Closed_L_Ecpm"},
    {AdmobEvents::RewardedInterstitialAdReward_L_ECPM, 94, nullptr},
};

// Sends each row through LogSender without touching the switch, so the debug line is expected as
// well: value 20 must give the event Admob_iAd_Loaded_H_Ecpm and one log line with that name
// behind the prefix.
TEST_F(AdEvents, EveryValueSendsItsNameAndMirrorsItToTheDebugLog) {
  // Counts the table, not the enumeration: a new value needs its own row above and this number
  // raised with it. ASSERT ends the test at once on a mismatch.
  ASSERT_EQ(std::size(kEvents), 95u);
  int silent = 0;
  for (const auto& c : kEvents) {
    // Puts the row's number into each failure message, as the same checks run for all 95 rows.
    SCOPED_TRACE("value " + std::to_string(c.value));
    EXPECT_EQ(static_cast<int>(c.event), c.value);
    // Drops what the previous row left; without it the second row would find two events and two
    // lines.
    clearRecords();
    Admob_LogHelper::LogSender(c.event);
    if (c.name) {
      // Comparing the whole list catches a wrong name and an extra event in one check. The match
      // is exact, so NoInventery in the iAd, rAd and riAd names and NoInventory in the AB and MB
      // names both count as written.
      EXPECT_EQ(analytics.events(), std::vector<std::string>{c.name});
      // Pins the line as the only one, which finding its text below would not.
      EXPECT_EQ(logs.lines().size(), 1u);
      EXPECT_TRUE(debugLine(std::string("Vexa >> ") + c.name));
    } else {
      // A null name means silence on both sides, not an event with an empty name.
      ++silent;
      EXPECT_TRUE(analytics.events().empty());
      EXPECT_TRUE(logs.lines().empty());
    }
  }
  // The silent rows are the reward values 74, 75, 76, 88, 91 and 94. With the total fixed, a name
  // dropped from both the table and LogSender still fails here.
  EXPECT_EQ(silent, 6);
}

// Integers cast to the enumeration without a matching enumerator are ignored, not sent under some
// default name.
TEST_F(AdEvents, NumbersOutsideTheEnumerationSendNothing) {
  // -1 lies just below the first value, 95 just past the last one (94), and 1000 far beyond. When
  // the enumeration grows, 95 becomes a real value and this number has to move up.
  for (int value : {-1, 95, 1000}) {
    Admob_LogHelper::LogSender(static_cast<AdmobEvents>(value));
  }
  // Checked once after the loop: the records are not cleared between the calls, so a trace of any
  // of the three would still be here.
  EXPECT_TRUE(analytics.events().empty());
  EXPECT_TRUE(logs.lines().empty());
}

// Logs the same plain text with the switch in both positions, and shows that the analytics event
// goes out even while debug lines are silenced.
TEST_F(AdEvents, TheSwitchSilencesTheDebugLineButNotTheEvent) {
  // True means quiet: the flag holds debug lines back, and false lets them through.
  VexaAdmobAdsManager::Logs = true;
  // LogGAEvent takes free text; the comma and the quotes have to reach the event unchanged.
  Admob_LogHelper::LogGAEvent("any text, even with 'quotes'");
  Logging::Log("a plain debug line");
  EXPECT_EQ(analytics.events(), std::vector<std::string>{"any text, even with 'quotes'"});
  // Covers both calls: neither the event's mirrored line nor the plain one was written.
  EXPECT_TRUE(logs.lines().empty());
  // Logging the same text again with the flag at false shows that the silence above came from the
  // switch. It also leaves the static flag at false when the test ends.
  VexaAdmobAdsManager::Logs = false;
  Logging::Log("a plain debug line");
  EXPECT_TRUE(debugLine("a plain debug line"));
}

// One row of the level test: the helper to call, its two arguments and the two texts expected from
// it. Line and event are held apart because they can differ: failing level 12 logs
// LevelFail_Drive_Level_Number_12 but sends LevelFail_Drive_Level_12.
struct LevelCase {
  // A plain function pointer is enough, as the helpers are called without an object.
  void (*op)(const std::string&, int);
  const char* mode;
  // Goes into the name as it is, with no range check: 0 gives Level_0 and -4 gives Level_-4.
  int level;
  const char* line;
  const char* event;
};

// Runs the started, failed and completed helpers through one loop; the mode comes before the
// number in each name.
TEST_F(AdEvents, LevelEventsBuildTheirNamesFromModeAndNumber) {
  const LevelCase cases[] = {
      {&Admob_LogHelper::MissionOrLevelStartedEventLog, "Drive", 3,
       "Vexa >> LevelStarted_Drive_Level_3", "LevelStarted_Drive_Level_3"},
      {&Admob_LogHelper::MissionOrLevelFailEventLog, "Drive", 12,
       "Vexa >> LevelFail_Drive_Level_Number_12", "LevelFail_Drive_Level_12"},
      {&Admob_LogHelper::MissionOrLevelCompletedEventLog, "Park", 0,
       "Vexa >> LevelComplete_Park_Level_0", "LevelComplete_Park_Level_0"},
      {&Admob_LogHelper::MissionOrLevelStartedEventLog, "", 7, "Vexa >> LevelStarted__Level_7",
       "LevelStarted__Level_7"},
      {&Admob_LogHelper::MissionOrLevelCompletedEventLog, "Drive", -4,
       "Vexa >> LevelComplete_Drive_Level_-4", "LevelComplete_Drive_Level_-4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    // Each row expects its event to be the only one since the last clear.
    clearRecords();
    c.op(c.mode, c.level);
    // Looks for the line without counting the lines, unlike the enumeration test.
    EXPECT_TRUE(debugLine(c.line));
    EXPECT_EQ(analytics.events(), std::vector<std::string>{c.event});
  }
}

}  // namespace
}  // namespace adtest
