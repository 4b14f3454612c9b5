/*
 * Exercises the SQLite-backed preference store, the memory store, the static Prefs front end and
 * the choice of data folder. The store tests share one pattern: write through a store, commit,
 * close it, then open the same file again and read back. Where the store's own word is not enough,
 * a separate raw SQLite connection counts rows or plants bad ones, and captured log lines show
 * what was reported. The crash test adds child processes that are killed while they commit, and
 * carries the counter from one round to the next.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/store/data_dir.h"
#include "platform/store/prefs.h"
#include "platform/store/sqlite_store.h"

namespace rt {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Gives each test a fresh temporary folder, so stores, side files and moved-aside files of one
// test cannot reach another.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so the template has to be a writable string, and it
    // holds the real folder name afterwards.
    std::string tmpl = (fs::temp_directory_path() / "roadtest-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    file_ = dir_ / "prefs.db";
  }
  void TearDown() override {
    // With an error_code, remove_all reports a failure there instead of throwing out of the
    // teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Files in dir_ whose name starts with `prefix`.
  std::vector<fs::path> filesStartingWith(const std::string& prefix) const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      // rfind with position 0 can match at the very start only, which makes this a prefix test:
      // "prefs.db" itself does not match "prefs.db.corrupt-".
      if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    }
    return out;
  }
  static std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Runs SQL on the file through a connection of its own.
  static void rawSql(const fs::path& p, const std::string& sql) {
    sqlite3* db = nullptr;
    // sqlite3_open creates a missing file, so this helper can also build a database from nothing.
    // The assertion leaves only this helper, not the calling test.
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << err;
    sqlite3_free(err);
    sqlite3_close(db);
  }
  // Returns -1 when the file cannot be opened or has no readable prefs table, so 0 means a table
  // that exists and is empty. Opening read-only keeps the check from creating the file.
  static int64_t rawCount(const fs::path& p) {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    int64_t n = -1;
    if (sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      n = sqlite3_column_int64(st, 0);
    }
    // Both calls accept null, so the cleanup holds wherever the chain above stopped. A failed open
    // can still leave a handle that needs closing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(StoreTest, ValuesOfAllKindsSurviveCloseAndReopen) {
  // The h after \xBC is not a hex digit, so the escape ends there; a following digit or a letter
  // from a to f would be taken into it.
  const std::string utf8 = "F\xC3\xBChrerschein \xF0\x9F\x9A\x97";  // "Führerschein 🚗"
  // The s suffix keeps all three characters; a plain literal would be cut at the NUL.
  const std::string withNul = "a\0b"s;
  const float tiny = std::numeric_limits<float>::denorm_min();
  {
    auto s = SqliteStore::open(file_);
    ASSERT_TRUE(s->persistent());
    s->setInt("Cash", 1250);
    s->setInt("cash", -7);  // keys are case-sensitive
    s->setInt("Min", INT_MIN);
    s->setInt("Max", INT_MAX);
    s->setFloat("Volume", 0.1f);
    s->setFloat("Tiny", tiny);
    s->setFloat("Big", std::numeric_limits<float>::max());
    s->setFloat("Inf", -INFINITY);
    s->setFloat("NaN", NAN);
    s->setString("Name", utf8);
    s->setString("Nul", withNul);
    s->setString("Empty", "");
    s->setInt("Switch", 3);
    s->setString("Switch", "now a string");  // another kind replaces it
    s->setInt("Gone", 1);
    s->commit();
    // The key was committed first, so this delete has to remove a stored row and not merely cancel
    // a pending write.
    s->deleteKey("Gone");
    s->commit();
    EXPECT_EQ(s->pendingWrites(), 0u);
  }
  auto s = SqliteStore::open(file_);
  ASSERT_TRUE(s->persistent());
  EXPECT_EQ(s->getInt("Cash"), 1250);
  EXPECT_EQ(s->getInt("cash"), -7);
  EXPECT_EQ(s->getInt("Min"), INT_MIN);
  EXPECT_EQ(s->getInt("Max"), INT_MAX);
  EXPECT_EQ(std::bit_cast<uint32_t>(s->getFloat("Volume")), std::bit_cast<uint32_t>(0.1f));
  EXPECT_EQ(s->getFloat("Tiny"), tiny);
  EXPECT_EQ(s->getFloat("Big"), std::numeric_limits<float>::max());
  EXPECT_EQ(s->getFloat("Inf"), -INFINITY);
  // NaN is unequal to itself, so isnan is needed, and the default of 1 tells a stored NaN from an
  // absent key.
  EXPECT_TRUE(std::isnan(s->getFloat("NaN", 1.0f)));
  EXPECT_EQ(s->getString("Name"), utf8);
  EXPECT_EQ(s->getString("Nul"), withNul);
  EXPECT_TRUE(s->hasKey("Empty"));
  EXPECT_EQ(s->getString("Empty", "default"), "");
  EXPECT_EQ(s->getString("Switch"), "now a string");
  EXPECT_EQ(s->getInt("Switch", -1), -1);
  EXPECT_FALSE(s->hasKey("Gone"));
  EXPECT_FALSE(s->hasKey("CASH"));

  // Reset and new write fall in the same frame, so their order matters: the reset must drop the
  // old keys yet leave AfterReset, both before the commit and after a reopen.
  s->deleteAll();
  s->setInt("AfterReset", 1);
  EXPECT_FALSE(s->hasKey("Cash"));
  s->commit();
  // Without this reset, the assignment below would open the second store while the first still
  // held the file.
  s.reset();
  s = SqliteStore::open(file_);
  EXPECT_FALSE(s->hasKey("Cash"));
  EXPECT_EQ(s->getInt("AfterReset"), 1);
}

// The same rules for both stores.
TEST_F(StoreTest, WrongKindAndAbsentReadsGiveTheReadersDefault) {
  // Factories rather than ready stores, so the SQLite file is opened only in its own round.
  const std::vector<std::function<std::unique_ptr<PrefStore>()>> makers = {
      [] { return makeMemoryStore(); },
      [this] { return openSqliteStore(file_); },
  };
  for (size_t i = 0; i < makers.size(); ++i) {
    SCOPED_TRACE(i == 0 ? "memory store" : "sqlite store");
    auto s = makers[i]();
    s->setInt("i", 5);
    s->setFloat("f", 2.5f);
    s->setString("s", "text");
    // A wrong kind is not converted: the stored int 5 reads as the float default -1, not as 5.0.
    EXPECT_EQ(s->getFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(s->getString("i", "def"), "def");
    EXPECT_EQ(s->getInt("f", 9), 9);
    EXPECT_EQ(s->getString("f"), "");
    EXPECT_EQ(s->getInt("s"), 0);
    EXPECT_EQ(s->getFloat("s", 4.0f), 4.0f);
    EXPECT_EQ(s->getInt("absent"), 0);
    EXPECT_EQ(s->getInt("absent", 42), 42);
    EXPECT_EQ(s->getFloat("absent", 1.5f), 1.5f);
    EXPECT_EQ(s->getString("absent"), "");
    EXPECT_EQ(s->getString("absent", "x"), "x");
    EXPECT_FALSE(s->hasKey("absent"));
    s->setFloat("i", 0.5f);  // replaces the int
    EXPECT_EQ(s->getInt("i", 7), 7);
    EXPECT_EQ(s->getFloat("i"), 0.5f);
    s->deleteKey("s");
    EXPECT_FALSE(s->hasKey("s"));
    s->commit();
    s->deleteAll();
    s->commit();
  }
}

TEST_F(StoreTest, AThousandWritesInOneFrameAreOneTransaction) {
  auto s = SqliteStore::open(file_);
  ASSERT_TRUE(s->persistent());
  // Later checks compare against these starting counts, so whatever opening the store adds to them
  // does not matter.
  const uint64_t tx0 = s->transactionsCommitted();
  const int64_t rows0 = s->rowsChanged();
  for (int i = 0; i < 1000; ++i) s->setInt("k" + std::to_string(i), i);
  EXPECT_EQ(s->getInt("k999"), 999);  // visible at once
  EXPECT_EQ(s->pendingWrites(), 1000u);
  EXPECT_EQ(s->transactionsCommitted(), tx0);  // nothing written before commit()
  // 0 rather than -1 shows that the table already exists while the thousand writes are still held
  // back.
  EXPECT_EQ(rawCount(file_), 0);
  s->commit();
  EXPECT_EQ(s->transactionsCommitted(), tx0 + 1);
  EXPECT_EQ(s->rowsChanged(), rows0 + 1000);
  EXPECT_EQ(s->pendingWrites(), 0u);
  EXPECT_EQ(rawCount(file_), 1000);  // another connection sees the whole frame
  s->commit();                       // a frame without writes costs no transaction
  EXPECT_EQ(s->transactionsCommitted(), tx0 + 1);
  // Many writes to one key in a frame coalesce into one row change.
  for (int i = 0; i < 1000; ++i) s->setInt("k0", -i);
  s->commit();
  EXPECT_EQ(s->transactionsCommitted(), tx0 + 2);
  // 1000 rows from the first frame plus one for k0, whose last value, -999, is the one that stays.
  EXPECT_EQ(s->rowsChanged(), rows0 + 1001);
  s.reset();
  auto again = SqliteStore::open(file_);
  EXPECT_EQ(again->getInt("k0"), -999);
  EXPECT_EQ(again->getInt("k500"), 500);
}

TEST_F(StoreTest, GarbageFileIsMovedAsideAndAFreshStoreStarts) {
  std::string garbage;
  // A fixed seed gives the same garbage on each run.
  std::mt19937 rng(7);
  for (int i = 0; i < 5000; ++i) garbage += static_cast<char>(rng());
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the store opens it.
  std::ofstream(file_, std::ios::binary) << garbage;

  LogCapture cap;
  auto s = SqliteStore::open(file_);
  ASSERT_TRUE(s->persistent());
  EXPECT_FALSE(s->hasKey("Cash"));
  const auto moved = filesStartingWith("prefs.db.corrupt-");
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(readFile(moved[0]), garbage);
  // The closing quote keeps the moved file's path from matching, since that path continues with
  // ".corrupt-" after the same beginning.
  EXPECT_EQ(cap.count(file_.string() + "'", LogLevel::Error), 1u);
  EXPECT_TRUE(cap.contains("'" + file_.string() + "'", LogLevel::Error));
  EXPECT_TRUE(cap.contains("'" + moved[0].string() + "'", LogLevel::Error));

  s->setInt("Cash", 10);
  s->commit();
  s.reset();
  cap.clear();
  s = SqliteStore::open(file_);
  EXPECT_EQ(s->getInt("Cash"), 10);
  EXPECT_EQ(cap.count("", LogLevel::Error), 0u);
}

// The file is a valid database whose prefs table has the wrong columns, so the check must look at
// the table and not just at whether SQLite can read the file.
TEST_F(StoreTest, SqliteFileOfAnotherShapeIsMovedAside) {
  rawSql(file_, "CREATE TABLE prefs(name TEXT, value TEXT); INSERT INTO prefs VALUES('a', 'b');");
  LogCapture cap;
  auto s = SqliteStore::open(file_);
  ASSERT_TRUE(s->persistent());
  const auto moved = filesStartingWith("prefs.db.corrupt-");
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_TRUE(cap.contains("'" + moved[0].string() + "'", LogLevel::Error));
  s->setString("a", "b");
  s->commit();
  EXPECT_EQ(rawCount(file_), 1);
}

TEST_F(StoreTest, UnopenableStoreRunsInMemoryWithAnErrorLine) {
  std::ofstream(dir_ / "file.txt") << "a plain file";
  // A plain file stands where the folder should be, which stops even root from creating it; a
  // permission bit would not.
  const fs::path file = dir_ / "file.txt" / "store.db";  // its folder can never be created
  LogCapture cap;
  auto s = SqliteStore::open(file);
  EXPECT_FALSE(s->persistent());
  EXPECT_TRUE(cap.contains("'" + file.string() + "'", LogLevel::Error));
  EXPECT_TRUE(cap.contains("running in memory", LogLevel::Error));
  s->setInt("Cash", 5);
  EXPECT_EQ(s->getInt("Cash"), 5);
  s->commit();
  // In memory, a commit leaves nothing waiting and the value stays readable.
  EXPECT_EQ(s->pendingWrites(), 0u);
  EXPECT_EQ(s->getInt("Cash"), 5);
}

TEST_F(StoreTest, StoredValuesOutOfRangeOrOfUnknownKindAreLoggedAndAbsent) {
  { SqliteStore::open(file_)->setInt("ok", 1); }  // closing commits what is pending
  // One fault per row: 1099511627776 is 2^40, beyond a 32-bit int; 1e300 is beyond the largest
  // float, about 3.4e38; 9 is an unknown kind; and the last row has kind 3 but no value.
  rawSql(file_,
         "INSERT INTO prefs VALUES('big', 1, 1099511627776, NULL, NULL);"
         "INSERT INTO prefs VALUES('huge', 2, NULL, 1e300, NULL);"
         "INSERT INTO prefs VALUES('odd', 9, 1, NULL, NULL);"
         "INSERT INTO prefs VALUES('nostr', 3, NULL, NULL, NULL);");
  LogCapture cap;
  auto s = SqliteStore::open(file_);
  ASSERT_TRUE(s->persistent());
  EXPECT_EQ(s->getInt("ok"), 1);
  for (const char* key : {"big", "huge", "odd", "nostr"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(s->hasKey(key));
    EXPECT_EQ(s->getInt(key, -3), -3);
    EXPECT_TRUE(cap.contains("'"s + key + "'", LogLevel::Error));
  }
  EXPECT_TRUE(filesStartingWith("prefs.db.corrupt-").empty());  // the store itself is fine
  // Bad rows read as absent but still sit in the file. Writing over one must repair it and
  // deleting one must remove it, while the untouched 'huge' is reported again at the next open.
  s->setInt("big", 2);
  s->deleteKey("odd");
  s->commit();
  s.reset();
  cap.clear();
  s = SqliteStore::open(file_);
  EXPECT_EQ(s->getInt("big"), 2);
  EXPECT_FALSE(cap.contains("'odd'", LogLevel::Error));
  EXPECT_TRUE(cap.contains("'huge'", LogLevel::Error));
}

// A child process plays frames (raise a counter, commit, report it through a pipe) until it is
// SIGKILLed at a random moment. The store must open afterwards and hold at least the last frame
// reported committed, at most one more, and every frame whole.
TEST_F(StoreTest, KilledProcessNeverLosesACommittedFrame) {
  constexpr int kRounds = 40;
  // The seed differs per run and is traced, so a failure shows which sequence of delays was used.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayUs(0, 20000);
  const std::string pad(3000, 'p');  // frames that span several pages
  int seen = 0;                      // counter found at the last reopen
  int roundsWithCommits = 0;
  for (int round = 0; round < kRounds; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      Log::setStderr(false);
      // Each child opens its own store after the fork, because a SQLite connection must not be
      // carried across one. The parent's store from the previous round is already closed, as it
      // lives inside the loop body.
      auto s = SqliteStore::open(file_);
      if (!s->persistent()) _exit(3);
      for (int v = s->getInt("counter");;) {
        ++v;
        s->setInt("counter", v);
        s->setInt("mirror", v);
        s->setString("text", std::to_string(v));
        // Eight pad keys are used in turn, so frame 11 rewrites pad3 and the file stops growing
        // with the number of frames.
        s->setString("pad" + std::to_string(v % 8), pad + std::to_string(v));
        s->commit();
        // The report must follow the commit: a number in the pipe then proves that its frame was
        // committed. Reporting first would make the lower bound below wrong.
        if (write(fds[1], &v, sizeof v) != sizeof v) _exit(4);
      }
    }
    // The parent has to drop its copy of the write end, or the read loop below would wait forever
    // instead of seeing the end of the pipe.
    close(fds[1]);
    std::string bytes;
    // Every other round waits for the child's first commit before the random delay, so a busy
    // machine (the whole suite in parallel) cannot leave every kill before the first frame; the
    // other rounds may kill it anywhere, opening the store included.
    if (round % 2 == 0) {
      int first = 0;
      // These bytes are taken out of the pipe here, so they are kept for the search for the last
      // report.
      if (read(fds[0], &first, sizeof first) == sizeof first)
        bytes.append(reinterpret_cast<const char*>(&first), sizeof first);
    }
    usleep(static_cast<useconds_t>(delayUs(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    // Waiting makes sure the child is gone, and its file locks with it, before the store is opened
    // again. What it wrote to the pipe can still be read.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "child ended by itself, status " << status;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) bytes.append(buf, size_t(n));
    close(fds[0]);
    int reported = -1;
    if (bytes.size() >= sizeof(int)) {
      // Picks the last whole int: with 12 bytes and 4-byte ints, 12 / 4 - 1 = 2, so it copies from
      // offset 8.
      std::memcpy(&reported, bytes.data() + (bytes.size() / sizeof(int) - 1) * sizeof(int),
                  sizeof(int));
      ++roundsWithCommits;
    }

    LogCapture cap;
    auto s = SqliteStore::open(file_);
    ASSERT_TRUE(s->persistent()) << "round " << round;
    ASSERT_EQ(cap.count("", LogLevel::Error), 0u)
        << "round " << round << ": " << cap.lines().front().text;
    const int counter = s->getInt("counter");
    // If nothing was reported this round, reported is -1 and the counter from the last reopen is
    // the bound. A child killed between commit and report leaves one frame more: 41 reported, 42
    // stored.
    const int floor = std::max(seen, reported);
    ASSERT_GE(counter, floor) << "round " << round << " lost a committed frame";
    ASSERT_LE(counter, floor + 1) << "round " << round;
    ASSERT_EQ(s->getInt("mirror"), counter) << "round " << round << ": a frame was torn";
    if (counter > 0) {  // else no frame was ever committed and the keys are absent
      ASSERT_EQ(s->getString("text"), std::to_string(counter)) << "round " << round;
      ASSERT_EQ(s->getString("pad" + std::to_string(counter % 8)), pad + std::to_string(counter));
    } else {
      ASSERT_FALSE(s->hasKey("text")) << "round " << round;
    }
    seen = counter;
  }
  EXPECT_TRUE(filesStartingWith("prefs.db.corrupt-").empty());
  EXPECT_GE(roundsWithCommits, kRounds / 4) << "too few rounds got to commit: the test is weak";
  std::cout << "[ info ] " << roundsWithCommits << " of " << kRounds
            << " killed children had committed frames; final counter " << seen << "\n";
}

TEST(PrefsFacade, ForwardsToTheStoreInUseAndNeverCrashesWithout) {
  Prefs::use(nullptr);
  Prefs::setInt("Cash", 3);  // built-in memory store
  EXPECT_EQ(Prefs::getInt("Cash"), 3);
  auto mine = makeMemoryStore();
  Prefs::use(mine.get());
  EXPECT_FALSE(Prefs::hasKey("Cash"));
  Prefs::setString("Name", "Ana");
  Prefs::setFloat("Vol", 0.5f);
  EXPECT_EQ(mine->getString("Name"), "Ana");
  EXPECT_EQ(Prefs::getFloat("Vol"), 0.5f);
  Prefs::deleteKey("Vol");
  EXPECT_FALSE(mine->hasKey("Vol"));
  Prefs::commit();
  EXPECT_EQ(&Prefs::store(), mine.get());
  // Switching back before mine is destroyed keeps the facade from holding a dangling pointer. The
  // built-in store still has the 3 written at the start.
  Prefs::use(nullptr);
  EXPECT_EQ(Prefs::getInt("Cash"), 3);
  Prefs::deleteAll();
}

// Environment variables belong to the whole process, so this fixture saves the ones its test
// changes and puts them back.
class DataDirTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    for (const char* name : {"ROADTEST_DATA_DIR", "XDG_DATA_HOME", "HOME"}) {
      const char* v = getenv(name);
      // Copies the text, since a later setenv may invalidate getenv's pointer, and keeps an unset
      // variable apart from one set to an empty string.
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, v] : saved_) {
      if (v) {
        setenv(name.c_str(), v->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    StoreTest::TearDown();
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DataDirTest, FollowsOptionThenEnvironmentAndCreatesTheFolder) {
  setenv("HOME", (dir_ / "home").c_str(), 1);
  setenv("XDG_DATA_HOME", (dir_ / "xdg").c_str(), 1);
  setenv("ROADTEST_DATA_DIR", (dir_ / "env").c_str(), 1);
  // All three variables are set, so this shows the option winning over them; the steps below then
  // take the sources away one by one.
  EXPECT_EQ(dataDir((dir_ / "opt" / "deep").string()), dir_ / "opt" / "deep");
  EXPECT_TRUE(fs::is_directory(dir_ / "opt" / "deep"));
  EXPECT_EQ(dataDir(), dir_ / "env");
  unsetenv("ROADTEST_DATA_DIR");
  EXPECT_EQ(dataDir(), dir_ / "xdg" / "roadtest");
  // A relative XDG_DATA_HOME counts as unset, so the choice falls through to HOME.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(dataDir(), dir_ / "home" / ".local" / "share" / "roadtest");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(dataDir(), dir_ / "home" / ".local" / "share" / "roadtest");
  EXPECT_TRUE(fs::is_directory(dir_ / "home" / ".local" / "share" / "roadtest"));
}

}  // namespace
}  // namespace rt
