// Reports ad life-cycle steps and level events to the analytics service, mirroring each to the
// framework's debug log. Stateless; any thread may call it.
#pragma once

#include <string>
#include <string_view>

#include "ads/AdmobEvents.h"

class Admob_LogHelper {
 public:
  // The event name of `Log`; reward values and numbers outside the enumeration send nothing.
  static void LogSender(AdmobEvents Log);
  // "Vexa >> " + log to the debug log (behind the switch), then one analytics event named `log`.
  static void LogGAEvent(std::string_view log);

  static void MissionOrLevelStartedEventLog(const std::string& GameMode, int LevelNumber);
  static void MissionOrLevelFailEventLog(const std::string& GameMode, int LevelNumber);
  static void MissionOrLevelCompletedEventLog(const std::string& GameMode, int LevelNumber);
};
