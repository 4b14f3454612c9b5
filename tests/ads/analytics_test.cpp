// The analytics sink: one row per event in an SQLite table.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/analytics/sqlite_analytics.h"
#include "platform/core/log.h"

namespace adtest {
namespace {

// Exercises the SQLite event sink end to end: each test opens a sink, logs events from one or
// several threads, and reads the result back through rows() or working(). The fixture gives each
// test an empty folder for database files and deletes it afterwards, so no rows carry over between
// tests. Events reach the table in logging order, which lets the tests address rows by index.
class AnalyticsSink : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test processes running side by side out of each
    // other's files.
    dir = std::filesystem::temp_directory_path() /
          ("roadtest_analytics_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a run that was killed may have left a folder with this very name.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(AnalyticsSink, EachEventIsOneRowWithTheRunAndTheTimeKeptAcrossRuns) {
  const double before =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::string firstRun;
  {
    // The inner scope destroys the first sink before the same file is opened again; the second
    // open then counts as a new run with its own id.
    auto sink = rt::SqliteAnalytics::open(dir / "analytics.db");
    ASSERT_TRUE(sink->working());
    firstRun = sink->runId();
    sink->logEvent("Admob_iAd_LoadRequest_H_Ecpm");
    sink->logEvent("x'); DROP TABLE analytics_events; --");
  }
  auto sink = rt::SqliteAnalytics::open(dir / "analytics.db");
  sink->logEvent("");
  auto rows = sink->rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "Admob_iAd_LoadRequest_H_Ecpm");
  EXPECT_EQ(rows[1].name, "x'); DROP TABLE analytics_events; --") << "stored as text, not run";
  EXPECT_EQ(rows[2].name, "");
  EXPECT_EQ(rows[0].runId, firstRun);
  EXPECT_EQ(rows[1].runId, firstRun);
  EXPECT_NE(rows[2].runId, firstRun);
  EXPECT_EQ(firstRun.size(), 32u);
  // One second of slack below absorbs rounding of the stored time; the minute above leaves room
  // for a slow machine.
  EXPECT_GE(rows[0].timeUtc, before - 1);
  EXPECT_LE(rows[2].timeUtc, before + 60);
}

TEST_F(AnalyticsSink, ManyThreadsLogWithoutLosingARow) {
  auto sink = rt::SqliteAnalytics::open({});  // in memory
  std::vector<std::thread> threads;
  // Four threads of 250 events each make the 1000 rows expected below.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 250; ++i) sink->logEvent("event");
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(sink->rows().size(), 1000u);
}

TEST_F(AnalyticsSink, AFileThatCannotBeOpenedIsReportedOnceAndEventsAreDropped) {
  rt::LogCapture logs;
  // Only the echo to stderr is switched off for the expected error; the capture still receives the
  // line.
  rt::Log::setStderr(false);
  auto sink = rt::SqliteAnalytics::open(dir / "missing-folder" / "analytics.db");
  sink->logEvent("dropped");
  rt::Log::setStderr(true);
  EXPECT_FALSE(sink->working());
  EXPECT_TRUE(sink->rows().empty());
  EXPECT_EQ(logs.count("analytics '", rt::LogLevel::Error), 1u);
}

}  // namespace
}  // namespace adtest
