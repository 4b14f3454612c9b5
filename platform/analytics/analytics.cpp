/*
 * Forwards event names to one installed service through an atomic pointer, and provides a
 * mutex-guarded recorder whose readers get copies.
 */
#include "platform/analytics/analytics.h"

#include <algorithm>
#include <atomic>

namespace rt {
namespace {
std::atomic<AnalyticsService*> gService{nullptr};
}  // namespace

void Analytics::use(AnalyticsService* service) {
  gService.store(service);
}

void Analytics::logEvent(std::string_view name) {
  // Loads the pointer once, so the null test and the call use the same service even if use() runs
  // in between.
  if (AnalyticsService* s = gService.load()) s->logEvent(name);
}

void RecordingAnalytics::logEvent(std::string_view name) {
  std::lock_guard lock(mutex_);
  events_.emplace_back(name);
}

std::vector<std::string> RecordingAnalytics::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

size_t RecordingAnalytics::count(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(std::count(events_.begin(), events_.end(), name));
}

void RecordingAnalytics::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

}  // namespace rt
