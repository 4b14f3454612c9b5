// A broken events file is moved aside like a broken store, and the run records its events in a
// fresh one instead of dropping them, run after run.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/analytics/sqlite_analytics.h"
#include "platform/core/log.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

TEST(AnalyticsFile, AGarbageFileIsMovedAsideAndEventsGoToAFreshOne) {
  std::string tmpl = (fs::temp_directory_path() / "roadtest-analytics-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path dir = tmpl;
  const fs::path file = dir / "analytics.db";
  const std::string garbage(5000, '\x5a');
  std::ofstream(file, std::ios::binary) << garbage;

  LogCapture log;
  {
    auto sink = SqliteAnalytics::open(file);
    EXPECT_TRUE(sink->working());
    sink->logEvent("Level_Start");
    ASSERT_EQ(sink->rows().size(), 1u);
  }
  EXPECT_TRUE(log.contains("is not a valid events file", LogLevel::Error));
  EXPECT_FALSE(log.contains("events of this run are dropped", LogLevel::Error));
  int asideCount = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().rfind("analytics.db.corrupt-", 0) != 0) continue;
    if (e.path().string().find("-wal") != std::string::npos) continue;
    ++asideCount;
    std::ifstream in(e.path(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage) << "kept as it was";
  }
  EXPECT_EQ(asideCount, 1);

  // The next run finds a sound file with the first run's event in it.
  log.clear();
  auto again = SqliteAnalytics::open(file);
  EXPECT_TRUE(again->working());
  EXPECT_EQ(again->rows().size(), 1u);
  EXPECT_EQ(log.count("", LogLevel::Error), 0u);
  again.reset();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rt
