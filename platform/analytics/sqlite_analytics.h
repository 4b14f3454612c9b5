// The game's analytics sink: every event becomes one row (run id, wall-clock time, name) of the
// table `analytics_events` in an SQLite file in the user's data folder, so a designer can see
// which ads a play session asked for, filled and showed.
//
// Any thread may log; one lock serialises the writes. Each event is its own small transaction in
// WAL mode without a sync per commit: an event costs tens of microseconds, and a crash loses at
// most the event being written. A file that cannot be opened or written is reported once as an
// error line, and events are dropped from then on; the game never waits on or fails for it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics/analytics.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

struct AnalyticsRow {
  std::string runId;
  double timeUtc = 0;  // seconds since 1970-01-01 UTC
  std::string name;
};

class SqliteAnalytics final : public AnalyticsService {
 public:
  // An empty path keeps the table in memory (runs whose preferences are not kept either).
  static std::unique_ptr<SqliteAnalytics> open(const std::filesystem::path& file);
  ~SqliteAnalytics() override;
  SqliteAnalytics(const SqliteAnalytics&) = delete;
  SqliteAnalytics& operator=(const SqliteAnalytics&) = delete;

  void logEvent(std::string_view name) override;

  // A random id made when the sink opens; every row of this run carries it.
  const std::string& runId() const { return runId_; }
  bool working() const;
  // Every row of the table, oldest first (tools and tests; the game reads nothing back).
  std::vector<AnalyticsRow> rows() const;

 private:
  SqliteAnalytics() = default;
  // `corrupt`: the file is there but is no SQLite database.
  bool setUp(const std::filesystem::path& file, std::string& error, bool& corrupt);
  void close();
  void fail(const std::string& what);

  mutable std::mutex mutex_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  std::string runId_;
  std::string label_;
};

}  // namespace rt
