/*
 * Sends ad and level events along two paths: a line to the gated debug log, then an event to
 * analytics. Switching the debug lines off leaves the analytics events unaffected.
 */
#include "ads/Admob_LogHelper.h"

#include "ads/Logging.h"
#include "platform/analytics/analytics.h"

namespace {

// Takes the two texts separately because a level's debug line carries a prefix and may be worded
// differently from its event name.
void levelEvent(const std::string& debugLine, const std::string& eventName) {
  Logging::Log(debugLine);
  rt::Analytics::logEvent(eventName);
}

}  // namespace

// Value 20 sends "Admob_iAd_Loaded_H_Ecpm"; value 75, a reward, has a null name and stops here.
void Admob_LogHelper::LogSender(AdmobEvents Log) {
  if (const char* name = admobEventName(Log)) LogGAEvent(name);
}

void Admob_LogHelper::LogGAEvent(std::string_view log) {
  Logging::Log(std::string("Vexa >> ").append(log));
  rt::Analytics::logEvent(log);
}

// Mode "Race" and level 3 give the event "LevelStarted_Race_Level_3".
void Admob_LogHelper::MissionOrLevelStartedEventLog(const std::string& GameMode, int LevelNumber) {
  const std::string n = std::to_string(LevelNumber);
  levelEvent("Vexa >> LevelStarted_" + GameMode + "_Level_" + n,
             "LevelStarted_" + GameMode + "_Level_" + n);
}

// Unlike the other two, the debug line and the event name differ: "_Level_Number_" in the line,
// "_Level_" in the event.
void Admob_LogHelper::MissionOrLevelFailEventLog(const std::string& GameMode, int LevelNumber) {
  const std::string n = std::to_string(LevelNumber);
  levelEvent("Vexa >> LevelFail_" + GameMode + "_Level_Number_" + n,
             "LevelFail_" + GameMode + "_Level_" + n);
}

void Admob_LogHelper::MissionOrLevelCompletedEventLog(const std::string& GameMode,
                                                      int LevelNumber) {
  const std::string n = std::to_string(LevelNumber);
  levelEvent("Vexa >> LevelComplete_" + GameMode + "_Level_" + n,
             "LevelComplete_" + GameMode + "_Level_" + n);
}
