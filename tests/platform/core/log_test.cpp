/*
 * Exercises the log through the places a line can be observed: captures held by a test and the
 * file chosen with setFile. The file and the stderr switch are static state shared by the whole
 * process, so the fixture puts both back after each test and gives each test a folder of its own.
 * The tests log first, close the file by setting an empty path, and only then read it back. The
 * last test does this with many threads at once and rebuilds each thread's sequence from the
 * lines.
 */
#include "platform/core/log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace rt {
namespace {

namespace fs = std::filesystem;

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "roadtest-log-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // Closes the file before its folder is removed, and keeps the next test from logging into it.
    Log::setFile({});
    Log::setStderr(true);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Splits at newlines, so a message that spilled over two lines would show up as an extra entry.
  static std::vector<std::string> readLines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  fs::path dir_;
};

TEST_F(LogTest, CaptureRecordsLevelAndTextAndNests) {
  LogCapture outer;
  Log::debug("starting the engine");
  {
    LogCapture inner;
    Log::error("engine stalled");
    EXPECT_TRUE(inner.contains("stalled", LogLevel::Error));
    EXPECT_FALSE(inner.contains("stalled", LogLevel::Debug));
    EXPECT_FALSE(inner.contains("starting", LogLevel::Debug));  // logged before it existed
    EXPECT_EQ(inner.lines().size(), 1u);
  }
  Log::debug("starting again");
  EXPECT_EQ(outer.count("starting", LogLevel::Debug), 2u);
  EXPECT_EQ(outer.count("engine", LogLevel::Error), 1u);
  // The line logged while the inner capture existed reached the outer one too, and sits between
  // the two "starting" lines.
  ASSERT_EQ(outer.lines().size(), 3u);
  EXPECT_EQ(outer.lines()[1].text, "engine stalled");
  EXPECT_EQ(outer.lines()[1].level, LogLevel::Error);
  outer.clear();
  EXPECT_TRUE(outer.lines().empty());
}

TEST_F(LogTest, LinesReachTheFileOneLineEachAndAppend) {
  const fs::path file = dir_ / "roadtest.log";
  Log::setStderr(false);
  Log::setFile(file);
  Log::debug("hello file");
  Log::error("two\nlines");
  Log::setFile({});
  Log::debug("after close");  // not in the file
  Log::setFile(file);         // appends, keeps what was there
  Log::error("reopened");
  Log::setFile({});
  // The newline inside the message is written as a backslash and an n, so three messages give
  // three lines.
  EXPECT_EQ(readLines(file), (std::vector<std::string>{"[debug] hello file", "[error] two\\nlines",
                                                       "[error] reopened"}));
}

TEST_F(LogTest, UnopenableFileIsAnErrorLineNotACrash) {
  // A regular file stands where the log path needs a folder, so opening must fail whatever the
  // user's permissions are.
  std::ofstream(dir_ / "plain").put('x');
  // Made before setFile, because the error is logged during that call.
  LogCapture cap;
  Log::setStderr(false);
  Log::setFile(dir_ / "plain" / "roadtest.log");
  EXPECT_TRUE(cap.contains("cannot open log file", LogLevel::Error));
  Log::debug("still logging");
  EXPECT_TRUE(cap.contains("still logging", LogLevel::Debug));
}

// Several threads log at once to stderr-off + file + a capture, while another thread keeps
// creating captures and reading them. Every line must arrive whole, once, in per-thread order.
TEST_F(LogTest, ConcurrentLoggingFromThreadsKeepsLinesWhole) {
  constexpr int kThreads = 8;
  constexpr int kLines = 2000;
  const fs::path file = dir_ / "threads.log";
  Log::setStderr(false);
  Log::setFile(file);
  LogCapture cap;
  std::atomic<bool> done{false};
  std::thread churn([&] {
    while (!done) {
      LogCapture c;
      (void)c.count("t", LogLevel::Debug);
    }
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Letter and length both depend on the thread: thread 2 pads with 60 c's. A line mixed from
      // two threads therefore cannot match its own number.
      const std::string pad(40 + t * 10, 'a' + t);
      for (int n = 0; n < kLines; ++n) {
        std::string text = "t" + std::to_string(t) + " n" + std::to_string(n) + " " + pad;
        if (n % 2) {
          Log::debug(text);
        } else {
          Log::error(text);
        }
      }
    });
  }
  // The writers finish before done is set, so captures keep coming and going during all of the
  // logging. The file is closed only after that, and then read.
  for (auto& th : threads) th.join();
  done = true;
  churn.join();
  Log::setFile({});

  EXPECT_EQ(cap.lines().size(), size_t{kThreads * kLines});
  const auto lines = readLines(file);
  ASSERT_EQ(lines.size(), size_t{kThreads * kLines});
  std::vector<int> next(kThreads, 0);
  for (const std::string& line : lines) {
    int t = -1, n = -1, used = 0;
    char level[8] = {};
    // %n is not counted in the result, so 3 means level, thread and number. For "[debug] t2 n15
    // ccc" used becomes 15, where the padding starts. The width 7 leaves room for the terminator
    // in level.
    ASSERT_EQ(std::sscanf(line.c_str(), "[%7[a-z]] t%d n%d %n", level, &t, &n, &used), 3) << line;
    // Must come before next[t] is touched, since t was read from the file.
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    EXPECT_EQ(std::string(level), n % 2 ? "debug" : "error") << line;
    EXPECT_EQ(line.substr(static_cast<size_t>(used)), std::string(40 + t * 10, 'a' + t)) << line;
    // Threads may interleave freely, but each one's numbers must run 0, 1, 2; a lost, doubled or
    // swapped line breaks the run.
    EXPECT_EQ(n, next[t]) << "out of order: " << line;
    next[t] = n + 1;
  }
}

}  // namespace
}  // namespace rt
