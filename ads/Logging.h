// The single gate in front of the debug log for the whole ad framework: lines pass while the
// manager's switch VexaAdmobAdsManager::Logs is false.
#pragma once

#include <string_view>

class Logging {
 public:
  static void Log(std::string_view message);
};
