/*
 * Appends analytics events to an SQLite table through one prepared INSERT that stays open for the
 * life of the sink. open() builds connection and statement with setUp(); if the file proves to be
 * no database, it is moved aside and setUp() runs once more. The insert_ pointer doubles as the
 * working flag: fail() nulls it, and logEvent() then returns at once. open() hands back a sink
 * even after a failure, so callers learn of it through working() and the error line. The mutex
 * guards logging and reading, while opening needs no lock because nobody else holds the sink yet.
 */
#include "platform/analytics/sqlite_analytics.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "platform/core/log.h"
#include "platform/store/sqlite_store.h"

namespace rt {
namespace {

// IF NOT EXISTS lets a later run open the same file and append to the rows already there.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS analytics_events ("
    "  id INTEGER PRIMARY KEY,"
    "  run_id TEXT NOT NULL,"
    "  time_utc REAL NOT NULL,"
    "  name TEXT NOT NULL)";
constexpr const char* kInsert =
    "INSERT INTO analytics_events (run_id, time_utc, name) VALUES (?1, ?2, ?3)";
constexpr int kBusyTimeoutMs = 50;  // another process reading the file: wait briefly, then drop

// The cast comes before the shift because shifting a 32-bit value by 32 is undefined. The buffer
// holds two numbers of 16 hex digits each and the terminator: 33 characters.
std::string newRunId() {
  std::random_device device;
  std::mt19937_64 rng((static_cast<uint64_t>(device()) << 32) ^ device());
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(rng()),
                static_cast<unsigned long long>(rng()));
  return text;
}

double nowUtc() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::unique_ptr<SqliteAnalytics> SqliteAnalytics::open(const std::filesystem::path& file) {
  std::unique_ptr<SqliteAnalytics> sink(new SqliteAnalytics());
  sink->runId_ = newRunId();
  sink->label_ = file.empty() ? std::string("memory") : file.string();
  std::string error;
  bool corrupt = false;
  if (sink->setUp(file, error, corrupt)) return sink;
  if (corrupt) {
    // Like the preference store: a file that is not a database is kept for a look, and a fresh
    // one takes its place, so one broken file does not drop the events of every later run.
    sink->close();
    std::filesystem::path moved;
    std::string why;
    if (moveAsideCorrupt(file, moved, why)) {
      Log::error("analytics '" + sink->label_ + "' is not a valid events file (" + error +
                 "); moved it to '" + moved.string() + "' and started a fresh one");
      // close() has nulled both pointers, so this attempt starts like the first. If it fails too,
      // its error replaces the old one and goes into the message below.
      if (sink->setUp(file, error, corrupt)) return sink;
    } else {
      error += "; could not move it aside: " + why;
    }
  }
  sink->fail("cannot open: " + error);
  return sink;
}

// The statement goes first: sqlite3_close refuses a connection that still has one. Both calls
// accept null, so a half-finished setUp() can be undone here.
void SqliteAnalytics::close() {
  sqlite3_finalize(insert_);
  insert_ = nullptr;
  sqlite3_close(db_);
  db_ = nullptr;
}

// Each step runs only while rc is still OK. On failure db_ and insert_ stay as they are, and the
// caller must release them with close() or fail().
bool SqliteAnalytics::setUp(const std::filesystem::path& file, std::string& error, bool& corrupt) {
  const std::string name = file.empty() ? std::string(":memory:") : file.string();
  int rc = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // In the browser build the files live in memory and are copied to the browser's storage
    // between frames: no journal file appears and goes there while a copy runs.
#ifdef __EMSCRIPTEN__
    if (!file.empty()) sqlite3_exec(db_, "PRAGMA journal_mode=MEMORY", nullptr, nullptr, nullptr);
#else
    if (!file.empty()) sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
#endif
    sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, kInsert, -1, &insert_, nullptr);
  if (rc == SQLITE_OK) return true;
  error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  // The low byte of an extended code is its primary code: 267 & 0xff is 11, SQLITE_CORRUPT.
  const int primary = (db_ ? sqlite3_extended_errcode(db_) : rc) & 0xff;
  corrupt = !file.empty() && (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT);
  return false;
}

SqliteAnalytics::~SqliteAnalytics() {
  sqlite3_finalize(insert_);
  sqlite3_close(db_);
}

// Called with the lock held, or before the sink is shared.
void SqliteAnalytics::fail(const std::string& what) {
  Log::error("analytics '" + label_ + "': " + what + "; events of this run are dropped");
  sqlite3_finalize(insert_);
  insert_ = nullptr;
  sqlite3_close(db_);
  db_ = nullptr;
}

void SqliteAnalytics::logEvent(std::string_view name) {
  std::lock_guard lock(mutex_);
  if (!insert_) return;
  // runId_ outlives the statement's use of it, so SQLite may read it in place; the name is the
  // caller's memory and is copied.
  sqlite3_bind_text(insert_, 1, runId_.data(), static_cast<int>(runId_.size()), SQLITE_STATIC);
  sqlite3_bind_double(insert_, 2, nowUtc());
  sqlite3_bind_text(insert_, 3, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  const int rc = sqlite3_step(insert_);
  sqlite3_reset(insert_);
  sqlite3_clear_bindings(insert_);
  if (rc != SQLITE_DONE) fail(std::string("cannot write an event: ") + sqlite3_errmsg(db_));
}

bool SqliteAnalytics::working() const {
  std::lock_guard lock(mutex_);
  return insert_ != nullptr;
}

std::vector<AnalyticsRow> SqliteAnalytics::rows() const {
  std::lock_guard lock(mutex_);
  std::vector<AnalyticsRow> out;
  // After fail() there is no connection, so the list is empty even if rows reached the file
  // earlier.
  if (!db_) return out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT run_id, time_utc, name FROM analytics_events ORDER BY id", -1,
                         &st, nullptr) != SQLITE_OK)
    return out;
  while (sqlite3_step(st) == SQLITE_ROW) {
    AnalyticsRow row;
    if (auto* t = sqlite3_column_text(st, 0)) row.runId = reinterpret_cast<const char*>(t);
    row.timeUtc = sqlite3_column_double(st, 1);
    // Taking the byte count keeps a name whole even if it contains a zero byte.
    if (auto* t = sqlite3_column_text(st, 2))
      row.name.assign(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, 2));
    out.push_back(std::move(row));
  }
  sqlite3_finalize(st);
  return out;
}

}  // namespace rt
