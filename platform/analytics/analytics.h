// The analytics event service: records an event by name, without parameters. Nothing is read
// back and its failures are not the caller's concern. Any thread may log (ad-network callbacks
// do). Until a service is installed, events are dropped.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  // Names are passed on as given, whatever their length or characters.
  virtual void logEvent(std::string_view name) = 0;
};

class Analytics {
 public:
  // Not owned; use(nullptr) before the installed service is destroyed.
  static void use(AnalyticsService* service);
  static void logEvent(std::string_view name);
};

// Keeps every event name in memory, in order (tests).
class RecordingAnalytics final : public AnalyticsService {
 public:
  void logEvent(std::string_view name) override;
  std::vector<std::string> events() const;
  size_t count(std::string_view name) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};

}  // namespace rt
