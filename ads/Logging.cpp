/*
 * Reads the switch for each message, so a change applies from the next line.
 */
#include "ads/Logging.h"

#include "ads/VexaAdmobAdsManager.h"
#include "platform/core/log.h"

void Logging::Log(std::string_view message) {
  if (!VexaAdmobAdsManager::Logs.load()) rt::Log::debug(message);
}
