#include "platform/store/sqlite_store.h"

#include <sqlite3.h>

#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "platform/core/log.h"

namespace rt {
namespace {

// Column `kind` values. Unused value columns hold NULL.
constexpr int kKindInt = 1;
constexpr int kKindFloat = 2;
constexpr int kKindString = 3;

constexpr int kApplicationId = 0x52545046;  // "RTPF", set in the file header of our stores
constexpr int kSchemaVersion = 1;
constexpr int kOpenBusyTimeoutMs = 2000;  // another instance mid-commit at startup: wait for it
constexpr int kFrameBusyTimeoutMs = 20;  // per frame: don't stall; a busy commit retries next frame
// The browser build's files live in memory and reach the browser's storage as a whole, copied
// after the frame's commit (IDBFS): no shared memory for a WAL there, and no crash can come
// between a transaction's writes, so its journal is kept in memory.
#ifdef __EMSCRIPTEN__
#define ROADTEST_JOURNAL_MODE "MEMORY"
constexpr const char* kJournalModeName = "memory";
#else
#define ROADTEST_JOURNAL_MODE "WAL"
constexpr const char* kJournalModeName = "wal";
#endif
constexpr int kWalCheckpointPages = 32;  // about 128 KiB of WAL before it is folded back
constexpr int kWalSizeLimitBytes = 128 * 1024;

bool isFullCode(int rc) {
  return (rc & 0xff) == SQLITE_FULL;
}

std::string writesText(size_t n) {
  return std::to_string(n) + (n == 1 ? " write" : " writes");
}

std::string quoted(const std::filesystem::path& p) {
  return "'" + p.string() + "'";
}

bool isCorruptCode(int rc) {
  rc &= 0xff;
  return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB || rc == SQLITE_FORMAT;
}

std::string errorText(sqlite3* db, int rc) {
  std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return msg + " (code " + std::to_string(rc) + ")";
}

// Runs a statement to completion, then resets it. Returns SQLITE_OK or the error code.
int run(sqlite3_stmt* st) {
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
  }
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Prepared statement that finalizes itself; for the one-off statements of open.
class Stmt {
 public:
  Stmt(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
  ~Stmt() { sqlite3_finalize(st_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  int prepareCode() const { return rc_; }
  sqlite3_stmt* get() const { return st_; }
  int step() { return rc_ == SQLITE_OK ? sqlite3_step(st_) : rc_; }

 private:
  sqlite3_stmt* st_ = nullptr;
  int rc_;
};

int exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

std::string utcStamp() {
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%SZ", &tm);
  return buf;
}

}  // namespace

bool moveAsideCorrupt(const std::filesystem::path& file, std::filesystem::path& moved,
                      std::string& err) {
  namespace fs = std::filesystem;
  const std::string base = file.string() + ".corrupt-" + utcStamp();
  moved = base;
  std::error_code ec;
  for (int n = 2; fs::exists(moved, ec); ++n) moved = base + "-" + std::to_string(n);
  fs::rename(file, moved, ec);
  if (ec) {
    err = ec.message();
    return false;
  }
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    fs::path side = file.string() + suffix;
    if (!fs::exists(side, ec)) continue;
    fs::rename(side, moved.string() + suffix, ec);
    if (ec) fs::remove(side, ec);
  }
  return true;
}

SqliteStore::SqliteStore(std::filesystem::path file, SqliteOptions opts)
    : file_(std::move(file)), opts_(opts), owner_(std::this_thread::get_id()) {}

std::unique_ptr<SqliteStore> SqliteStore::open(const std::filesystem::path& file,
                                               SqliteOptions opts) {
  std::unique_ptr<SqliteStore> s(new SqliteStore(file, opts));
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);

  bool corrupt = false;
  std::string reason;
  if (s->tryOpen(corrupt, reason)) {
    const size_t n = s->values_.size();
    Log::debug("prefs: opened " + quoted(file) + " (" + std::to_string(n) +
               (n == 1 ? " key)" : " keys)"));
    return s;
  }
  if (corrupt) {
    std::filesystem::path moved;
    std::string err;
    if (moveAsideCorrupt(file, moved, err)) {
      Log::error("prefs: " + quoted(file) + " is not a valid preference store (" + reason +
                 "); moved it to " + quoted(moved) + " and started a fresh store");
      if (s->tryOpen(corrupt, reason)) return s;
    } else {
      reason += "; could not move it aside: " + err;
    }
  }
  Log::error("prefs: cannot open store " + quoted(file) + " (" + reason +
             "); running in memory, preferences will not be saved this session");
  return s;
}

bool SqliteStore::tryOpen(bool& corrupt, std::string& reason) {
  corrupt = false;
  values_.clear();
  badKeys_.clear();
  int rc =
      sqlite3_open_v2(file_.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    reason = errorText(db_, rc);
    close();
    return false;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kOpenBusyTimeoutMs);

  if (sqlite3_db_readonly(db_, "main") == 1) {
    // SQLite fell back to read-only: keep what can be read, but run in memory.
    bool ignoredCorrupt = false;
    std::string ignored;
    loadRows(ignoredCorrupt, ignored);
    reason = "the file or its folder is read-only";
    close();
    return false;
  }
  if (!setUp(corrupt, reason) || !loadRows(corrupt, reason)) {
    close();
    values_.clear();
    badKeys_.clear();
    return false;
  }
  sqlite3_busy_timeout(db_, kFrameBusyTimeoutMs);
  return true;
}

// Opening a store file: the file is readable and sound, the connection set up, the table ours,
// the statements ready. On failure `reason` says why, and `corrupt` whether the file is damaged
// (or foreign) rather than out of reach.
bool SqliteStore::setUp(bool& corrupt, std::string& reason) {
  return checkFile(corrupt, reason) && setUpTable(corrupt, reason) &&
         prepareStatements(corrupt, reason);
}

bool SqliteStore::failed(int rc, const std::string& what, bool& corrupt, std::string& reason) {
  corrupt = isCorruptCode(rc);
  reason = what + ": " + errorText(db_, rc);
  return false;
}

// Reads and checks the file, and sets the connection's journal and sync modes.
bool SqliteStore::checkFile(bool& corrupt, std::string& reason) {
  auto fail = [&](int rc, const std::string& what) { return failed(rc, what, corrupt, reason); };

  // The first read of the file: garbage fails here with SQLITE_NOTADB.
  {
    Stmt st(db_, "SELECT count(*) FROM sqlite_master");
    int rc = st.step();
    if (rc != SQLITE_ROW) return fail(rc, "reading the schema");
  }
  {
    Stmt st(db_, "PRAGMA quick_check");
    int rc = st.step();
    if (rc != SQLITE_ROW) return fail(rc, "checking the file");
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    std::string verdict = text ? text : "";
    if (verdict != "ok") {
      corrupt = true;
      reason = "integrity check failed: " + verdict;
      return false;
    }
  }
  {
    Stmt st(db_, "PRAGMA journal_mode=" ROADTEST_JOURNAL_MODE);
    int rc = st.step();
    if (rc != SQLITE_ROW) return fail(rc, "setting the journal mode");
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    std::string mode = text ? text : "";
    if (mode != kJournalModeName) {
      // Still crash-safe with a rollback journal; only slower.
      Log::error("prefs: " + quoted(file_) +
                 " could not use " ROADTEST_JOURNAL_MODE " mode (journal_mode is " + mode + ")");
    }
  }
  int rc = exec(db_, opts_.fullSync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
  if (rc != SQLITE_OK) return fail(rc, "setting synchronous");
  // Keep the WAL small: a store of a few keys never needs more, and on a nearly full disk an
  // unbounded WAL is what fills it. Neither pragma fails on a sound file.
  exec(db_, ("PRAGMA wal_autocheckpoint=" + std::to_string(kWalCheckpointPages)).c_str());
  exec(db_, ("PRAGMA journal_size_limit=" + std::to_string(kWalSizeLimitBytes)).c_str());

  sqlite3_commit_hook(db_, &SqliteStore::onCommit, this);

  return true;
}

// Table shape: create it in an empty file, accept ours, refuse anything else.
bool SqliteStore::setUpTable(bool& corrupt, std::string& reason) {
  auto fail = [&](int rc, const std::string& what) { return failed(rc, what, corrupt, reason); };
  int rc = exec(db_, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return fail(rc, "starting the schema transaction");
  auto failTxn = [&](int code, const std::string& what) {
    exec(db_, "ROLLBACK");
    return fail(code, what);
  };
  auto foreign = [&](const std::string& what) {
    exec(db_, "ROLLBACK");
    corrupt = true;
    reason = what;
    return false;
  };
  int appId = 0;
  {
    Stmt st(db_, "PRAGMA application_id");
    rc = st.step();
    if (rc != SQLITE_ROW) return failTxn(rc, "reading the application id");
    appId = sqlite3_column_int(st.get(), 0);
  }
  if (appId != 0 && appId != kApplicationId) {
    return foreign("the file belongs to another application (application_id " +
                   std::to_string(appId) + ")");
  }
  std::string prefsType;
  int otherTables = 0;
  {
    Stmt st(db_,
            "SELECT type, name = 'prefs' FROM sqlite_master "
            "WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    while ((rc = st.step()) == SQLITE_ROW) {
      if (sqlite3_column_int(st.get(), 1)) {
        prefsType = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
      } else {
        ++otherTables;
      }
    }
    if (rc != SQLITE_DONE) return failTxn(rc, "reading the schema");
  }
  if (prefsType.empty()) {
    if (otherTables > 0) return foreign("the file holds other tables and no prefs table");
    rc = exec(db_,
              "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
              "ival INTEGER, fval REAL, sval TEXT) WITHOUT ROWID");
    if (rc != SQLITE_OK) return failTxn(rc, "creating the prefs table");
    std::string header = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                         "; PRAGMA user_version=" + std::to_string(kSchemaVersion);
    rc = exec(db_, header.c_str());
    if (rc != SQLITE_OK) return failTxn(rc, "writing the file header");
  } else {
    if (prefsType != "table") return foreign("'prefs' is a " + prefsType + ", not a table");
    rc = checkPrefsColumns();
    if (rc == SQLITE_MISMATCH) {
      return foreign(
          "its prefs table does not have the columns key (primary key), kind, ival, "
          "fval, sval");
    }
    if (rc != SQLITE_DONE) return failTxn(rc, "reading the prefs table's columns");
  }
  rc = exec(db_, "COMMIT");
  if (rc != SQLITE_OK) return failTxn(rc, "committing the schema");
  // Give the database file its pages now, while there is room: a checkpoint that must grow the
  // file cannot run on a full disk, and then the WAL could never be cut back either.
  exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)");

  return true;
}

// SQLITE_DONE when the prefs table has our five columns with the key alone as its primary key,
// SQLITE_MISMATCH when it does not, the error of the read otherwise.
int SqliteStore::checkPrefsColumns() {
  int found = 0;
  bool keyIsPk = false;
  int rc;
  Stmt st(db_, "SELECT name, pk FROM pragma_table_info('prefs')");
  while ((rc = st.step()) == SQLITE_ROW) {
    std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    int pk = sqlite3_column_int(st.get(), 1);
    if (name == "key") keyIsPk = pk == 1;
    if (pk > 1) keyIsPk = false;  // a composite key is not ours
    if (name == "key" || name == "kind" || name == "ival" || name == "fval" || name == "sval") {
      ++found;
    }
  }
  if (rc != SQLITE_DONE) return rc;
  return found == 5 && keyIsPk ? SQLITE_DONE : SQLITE_MISMATCH;
}

bool SqliteStore::prepareStatements(bool& corrupt, std::string& reason) {
  struct {
    sqlite3_stmt** st;
    const char* sql;
  } statements[] = {
      {&begin_, "BEGIN IMMEDIATE"},
      {&commitStmt_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&upsert_,
       "INSERT INTO prefs(key, kind, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5) "
       "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, ival = excluded.ival, "
       "fval = excluded.fval, sval = excluded.sval"},
      {&delete_, "DELETE FROM prefs WHERE key = ?1"},
      {&deleteAll_, "DELETE FROM prefs"},
  };
  for (auto& s : statements) {
    int rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.st, nullptr);
    if (rc != SQLITE_OK) return failed(rc, "preparing statements", corrupt, reason);
  }
  return true;
}

bool SqliteStore::loadRows(bool& corrupt, std::string& reason) {
  Stmt st(db_, "SELECT key, kind, ival, fval, sval FROM prefs");
  int rc;
  while ((rc = st.step()) == SQLITE_ROW) {
    sqlite3_stmt* r = st.get();
    if (sqlite3_column_type(r, 0) != SQLITE_TEXT) {
      Log::error("prefs: " + quoted(file_) + " holds a row whose key is not text; ignoring it");
      continue;
    }
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(r, 0)),
                    static_cast<size_t>(sqlite3_column_bytes(r, 0)));
    const int kindType = sqlite3_column_type(r, 1);
    const sqlite3_int64 kind = kindType == SQLITE_INTEGER ? sqlite3_column_int64(r, 1) : -1;
    std::string bad;
    if (kind == kKindInt) {
      if (sqlite3_column_type(r, 2) != SQLITE_INTEGER) {
        bad = "an int whose value is not an integer";
      } else {
        sqlite3_int64 v = sqlite3_column_int64(r, 2);
        if (v < INT_MIN || v > INT_MAX) {
          bad = "an int out of 32-bit range (" + std::to_string(v) + ")";
        } else {
          values_.set(key, static_cast<int>(v));
        }
      }
    } else if (kind == kKindFloat) {
      const int t = sqlite3_column_type(r, 3);
      if (t == SQLITE_NULL) {
        values_.set(key, NAN);  // SQLite stores a bound NaN as NULL
      } else if (t != SQLITE_FLOAT && t != SQLITE_INTEGER) {
        bad = "a float whose value is not a number";
      } else {
        double v = sqlite3_column_double(r, 3);
        if (std::isfinite(v) && std::fabs(v) > FLT_MAX) {
          char num[32];
          std::snprintf(num, sizeof num, "%g", v);
          bad = "a float out of 32-bit range (" + std::string(num) + ")";
        } else {
          values_.set(key, static_cast<float>(v));
        }
      }
    } else if (kind == kKindString) {
      if (sqlite3_column_type(r, 4) != SQLITE_TEXT) {
        bad = "a string whose value is not text";
      } else {
        values_.set(key, std::string(reinterpret_cast<const char*>(sqlite3_column_text(r, 4)),
                                     static_cast<size_t>(sqlite3_column_bytes(r, 4))));
      }
    } else {
      bad = kindType == SQLITE_INTEGER ? "of unknown kind " + std::to_string(kind)
                                       : std::string("of unknown kind (not an integer)");
    }
    if (!bad.empty()) {
      Log::error("prefs: stored value of '" + key + "' in " + quoted(file_) + " is " + bad +
                 "; treating it as absent");
      badKeys_.insert(std::move(key));
    }
  }
  if (rc != SQLITE_DONE) {
    corrupt = isCorruptCode(rc);
    reason = "reading the prefs table: " + errorText(db_, rc);
    return false;
  }
  return true;
}

void SqliteStore::close() {
  for (sqlite3_stmt** st : {&begin_, &commitStmt_, &rollback_, &upsert_, &delete_, &deleteAll_}) {
    sqlite3_finalize(*st);
    *st = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

SqliteStore::~SqliteStore() {
  if (db_ && pendingWrites() > 0) {
    commit();
    // The last chance: say what is lost rather than let the game end as if it were saved.
    if (pendingWrites() > 0) {
      Log::error("prefs: " + writesText(pendingWrites()) + " could not be saved to " +
                 quoted(file_) + " before quitting (" + lastError_ + "); they are lost");
    }
  }
  close();
}

int SqliteStore::onCommit(void* self) {
  ++static_cast<SqliteStore*>(self)->commits_;
  return 0;  // let the commit proceed
}

int64_t SqliteStore::rowsChanged() const {
  return db_ ? sqlite3_total_changes64(db_) : 0;
}

int SqliteStore::getInt(std::string_view key, int def) const {
  return values_.getInt(key, def);
}
float SqliteStore::getFloat(std::string_view key, float def) const {
  return values_.getFloat(key, def);
}
std::string SqliteStore::getString(std::string_view key, std::string_view def) const {
  return values_.getString(key, def);
}
bool SqliteStore::hasKey(std::string_view key) const {
  return values_.has(key);
}

void SqliteStore::checkThread() {
  if (std::this_thread::get_id() != owner_ && !warnedThread_.exchange(true)) {
    Log::error("prefs: store " + quoted(file_) +
               " used from a thread other than the one that opened it; it is main-thread only");
  }
}

void SqliteStore::write(std::string_view key, std::optional<PrefValue> v) {
  checkThread();
  if (auto bad = badKeys_.find(key); bad != badKeys_.end()) badKeys_.erase(bad);
  auto it = pending_.find(key);
  if (it != pending_.end()) {
    it->second = std::move(v);
  } else {
    pending_.emplace(std::string(key), std::move(v));
  }
}

void SqliteStore::setInt(std::string_view key, int v) {
  values_.set(key, v);
  write(key, PrefValue(v));
}

void SqliteStore::setFloat(std::string_view key, float v) {
  values_.set(key, v);
  write(key, PrefValue(v));
}

void SqliteStore::setString(std::string_view key, std::string_view v) {
  values_.set(key, std::string(v));
  write(key, PrefValue(std::string(v)));
}

void SqliteStore::deleteKey(std::string_view key) {
  bool inFile = badKeys_.count(key) > 0;
  if (values_.erase(key) || inFile || pending_.count(key)) write(key, std::nullopt);
}

void SqliteStore::deleteAll() {
  checkThread();
  values_.clear();
  pending_.clear();
  badKeys_.clear();
  clearAll_ = true;
}

size_t SqliteStore::pendingWrites() const {
  return pending_.size() + (clearAll_ ? 1 : 0);
}

int SqliteStore::writePending(std::string& message) {
  auto failed = [&](int rc) {
    message = errorText(db_, rc);
    return rc;
  };
  int rc = run(begin_);
  if (rc != SQLITE_OK) return failed(rc);
  if (clearAll_ && (rc = run(deleteAll_)) != SQLITE_OK) return failed(rc);
  for (const auto& [key, value] : pending_) {
    sqlite3_stmt* st = value ? upsert_ : delete_;
    sqlite3_bind_text64(st, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (value) {
      sqlite3_bind_int(st, 2, static_cast<int>(value->index()) + kKindInt);
      if (const int* i = std::get_if<int>(&*value)) {
        sqlite3_bind_int(st, 3, *i);
      } else if (const float* f = std::get_if<float>(&*value)) {
        sqlite3_bind_double(st, 4, *f);
      } else {
        const std::string& s = std::get<std::string>(*value);
        sqlite3_bind_text64(st, 5, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
      }
    }
    if ((rc = run(st)) != SQLITE_OK) return failed(rc);
  }
  rc = run(commitStmt_);
  if (rc != SQLITE_OK) return failed(rc);
  return SQLITE_OK;
}

void SqliteStore::commit() {
  checkThread();
  if (pending_.empty() && !clearAll_) return;
  if (!db_) {  // running in memory: nothing to make durable
    pending_.clear();
    clearAll_ = false;
    return;
  }
  std::string message;
  const size_t count = pendingWrites();
  int rc = writePending(message);
  if (isFullCode(rc)) {
    // A full disk: fold the WAL into the database and cut it to nothing, which is often just the
    // room this frame needs; then try once more.
    if (!sqlite3_get_autocommit(db_)) run(rollback_);
    if (exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)") == SQLITE_OK) rc = writePending(message);
  }
  if (rc == SQLITE_OK) {
    pending_.clear();
    clearAll_ = false;
    if (failing_) {
      // Space came back: give the WAL's extra pages back to the disk at once.
      exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)");
      Log::error("prefs: saving to " + quoted(file_) + " works again; " + writesText(count) +
                 " saved");
      failing_ = false;
      lastError_.clear();
    }
    return;
  }
  if (!sqlite3_get_autocommit(db_)) run(rollback_);
  lastError_ = message;
  if (!failing_) {
    Log::error("prefs: could not save " + writesText(count) + " to " + quoted(file_) + " (" +
               message + "); keeping them in memory and retrying every frame");
    failing_ = true;
  }
}

std::unique_ptr<PrefStore> openSqliteStore(const std::filesystem::path& file) {
  return SqliteStore::open(file);
}

}  // namespace rt
