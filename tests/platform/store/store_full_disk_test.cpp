// The store on a disk that fills up: a child process writes every frame into a store on a tiny
// tmpfs while the test fills the rest of the disk, then frees it. Nothing the child wrote may be
// lost, and the log says when saving stopped and when it worked again. Mounting needs root; other
// users skip with a message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/store/sqlite_store.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

class TinyDisk {
 public:
  explicit TinyDisk(const char* size) {
    std::string tmpl = (fs::temp_directory_path() / "roadtest-tinydisk-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    dir_ = tmpl;
    const std::string opts = std::string("size=") + size;
    mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, opts.c_str()) == 0;
    if (!mounted_) why_ = std::string("mount failed: ") + std::strerror(errno);
  }
  ~TinyDisk() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
  bool mounted_ = false;
  std::string why_;
};

// Appends to `file` until the disk refuses; returns how many bytes went in.
size_t fillUp(const fs::path& file) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  std::vector<char> block(4096, 'x');
  size_t total = 0;
  for (size_t chunk = block.size(); chunk > 0; chunk /= 2) {
    for (;;) {
      ssize_t n = ::write(fd, block.data(), chunk);
      if (n <= 0) break;
      total += static_cast<size_t>(n);
    }
  }
  ::close(fd);
  return total;
}

struct Frame {
  int value = 0;
  int pending = 0;
};

// Reads the child's next report ("value pending\n"), waiting at most 60 s for it.
bool nextFrame(FILE* in, int fd, Frame& f) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 60'000) <= 0) return false;
  return std::fscanf(in, "%d %d", &f.value, &f.pending) == 2;
}

TEST(StoreOnAFullDisk, WritesKeptWhileTheDiskIsFullAreSavedWhenSpaceReturns) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a tiny tmpfs; not root, skipped";
  TinyDisk disk("1m");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.why() << ")";
  const fs::path store = disk.dir() / "prefs.db";
  const fs::path ballast = disk.dir() / "ballast";
  const fs::path childLog =
      fs::temp_directory_path() / ("roadtest-tinydisk-" + std::to_string(getpid()) + ".log");

  int report[2], stop[2];
  ASSERT_EQ(pipe(report), 0);
  ASSERT_EQ(pipe(stop), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child: one frame after another, each writes the counter, the cash and a note and commits,
    // until the parent closes the stop pipe. Its log goes to a file off the tiny disk.
    close(report[0]);
    close(stop[1]);
    Log::setStderr(false);
    Log::setFile(childLog);
    {
      auto s = SqliteStore::open(store);
      if (!s->persistent()) _exit(3);
      for (int v = 1;; ++v) {
        s->setInt("Counter", v);
        s->setString("Cash", std::to_string(v * 7));
        // The saved game grows too (a note per frame, 64 kept), so that a full disk cannot be
        // cured by cutting the journal back alone.
        s->setString("Note" + std::to_string(v % 64), std::string(1500, 'n'));
        s->commit();
        // Reads see the latest value whether or not it reached the disk.
        if (s->getInt("Counter") != v) _exit(5);
        char line[64];
        int n = std::snprintf(line, sizeof line, "%d %zu\n", v, s->pendingWrites());
        if (write(report[1], line, static_cast<size_t>(n)) != n) _exit(4);
        pollfd p{stop[0], POLLIN, 0};
        if (::poll(&p, 1, 1) > 0) break;  // the stop pipe was closed
      }
    }  // the store closes here, committing what is pending
    Log::setFile({});
    _exit(0);
  }
  close(report[1]);
  close(stop[0]);
  FILE* in = fdopen(report[0], "r");
  ASSERT_NE(in, nullptr);

  Frame f;
  // Some frames on a roomy disk first.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(nextFrame(in, report[0], f)) << "child stopped";
  EXPECT_EQ(f.pending, 0);

  // Fill the disk, and keep it full: whatever the store frees, the ballast takes, until the
  // child has failed to save many frames in a row.
  size_t ballastBytes = fillUp(ballast);
  EXPECT_GT(ballastBytes, 0u);
  int failingInARow = 0;
  int framesWhileFull = 0;
  while (failingInARow < 50) {
    ASSERT_TRUE(nextFrame(in, report[0], f)) << "child stopped while the disk was full";
    ballastBytes += fillUp(ballast);
    failingInARow = f.pending > 0 ? failingInARow + 1 : 0;
    ASSERT_LT(++framesWhileFull, 20000) << "saving never failed on a full disk";
  }
  const int lastWhileFull = f.value;

  // Free the space: the next frames save everything.
  fs::remove(ballast);
  int framesToRecover = 0;
  do {
    ASSERT_TRUE(nextFrame(in, report[0], f)) << "child stopped after space returned";
    ASSERT_LT(++framesToRecover, 20000) << "saving never worked again";
  } while (f.pending > 0);
  EXPECT_GT(f.value, lastWhileFull);

  close(stop[1]);  // quit
  Frame last = f;
  while (nextFrame(in, report[0], f)) last = f;
  fclose(in);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

  // After a restart, the last value written is there.
  {
    auto s = SqliteStore::open(store);
    ASSERT_TRUE(s->persistent());
    EXPECT_EQ(s->getInt("Counter"), last.value);
    EXPECT_EQ(s->getString("Cash"), std::to_string(last.value * 7));
  }

  std::FILE* logFile = std::fopen(childLog.c_str(), "r");
  ASSERT_NE(logFile, nullptr);
  std::vector<std::string> lines;
  for (char buf[1024]; std::fgets(buf, sizeof buf, logFile);) lines.emplace_back(buf);
  std::fclose(logFile);
  fs::remove(childLog);
  int failed = 0, recovered = 0;
  for (const auto& line : lines) {
    if (line.find("could not save") != std::string::npos) {
      ++failed;
      EXPECT_NE(line.find("database or disk is full"), std::string::npos) << line;
      EXPECT_NE(line.find("keeping them in memory and retrying"), std::string::npos) << line;
    }
    if (line.find("works again") != std::string::npos) ++recovered;
  }
  // Each time saving stopped it said so once, and once again when it worked.
  EXPECT_GE(failed, 1);
  EXPECT_EQ(failed, recovered);
  std::printf("[ info ] %zu bytes of ballast; %d frames while full; last value %d\n", ballastBytes,
              framesWhileFull, last.value);
}

// With nothing else on the disk, the store's own journal is what fills it, as it did on a 512 KiB
// disk (a garage's worth of text every frame) and on a 96 KiB one (two small keys every frame):
// the journal must stay small or give its room back, and saving must go on.
TEST(StoreOnAFullDisk, TheJournalNeverKeepsTheDiskFull) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a tiny tmpfs; not root, skipped";
  struct Case {
    const char* disk;
    size_t textBytes;
  };
  for (const Case& c : {Case{"512k", 6000}, Case{"96k", 8}}) {
    SCOPED_TRACE(std::string("disk ") + c.disk);
    TinyDisk disk(c.disk);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.why() << ")";
    const fs::path store = disk.dir() / "prefs.db";
    auto text = [&](int v) { return std::string(c.textBytes, static_cast<char>('a' + v % 26)); };
    constexpr int kFrames = 600;
    LogCapture log;
    {
      auto s = SqliteStore::open(store);
      ASSERT_TRUE(s->persistent());
      for (int v = 1; v <= kFrames; ++v) {
        s->setInt("Counter", v);
        s->setString("Cash", text(v));
        s->commit();
      }
      EXPECT_EQ(s->pendingWrites(), 0u) << "still not saving after " << kFrames << " frames";
    }
    EXPECT_EQ(log.count("before quitting", LogLevel::Error), 0u);
    auto s = SqliteStore::open(store);
    EXPECT_EQ(s->getInt("Counter"), kFrames);
    EXPECT_EQ(s->getString("Cash"), text(kFrames));
  }
}

// A store that cannot save at quit says how many writes are lost, rather than nothing.
TEST(StoreOnAFullDisk, WritesThatCannotBeSavedAtQuitAreNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a tiny tmpfs; not root, skipped";
  TinyDisk disk("128k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.why() << ")";
  const fs::path store = disk.dir() / "prefs.db";
  LogCapture log;
  {
    auto s = SqliteStore::open(store);
    ASSERT_TRUE(s->persistent());
    s->setInt("Counter", 1);
    s->commit();
    fillUp(disk.dir() / "ballast");
    const std::string big(64 * 1024, 'c');  // more than any page the WAL still has room for
    for (int i = 0; i < 3; ++i) s->setString("Big" + std::to_string(i), big);
    s->setInt("Counter", 2);
    s->commit();
    ASSERT_GT(s->pendingWrites(), 0u) << "the disk did not fill";
    EXPECT_EQ(s->getInt("Counter"), 2);
  }
  EXPECT_EQ(log.count("could not save 4 writes", LogLevel::Error), 1u);
  EXPECT_EQ(log.count("4 writes could not be saved", LogLevel::Error), 1u);
  EXPECT_TRUE(log.contains("before quitting", LogLevel::Error));
  fs::remove(disk.dir() / "ballast");
  auto s = SqliteStore::open(store);
  EXPECT_EQ(s->getInt("Counter"), 1);  // the last frame that did reach the disk
}

}  // namespace
}  // namespace rt
