// The persistent preference store: one SQLite file, one connection, owned by the main thread.
//
// Durability: WAL journal, synchronous=NORMAL by default. At commit() the frame's writes go to
// the WAL with a single write() of the transaction's frames, so they are in the OS's hands when
// commit() returns: killing the process at any moment loses at most the frame in progress, and
// the store always opens again. What NORMAL gives up is only power loss / OS crash, after which
// the last few frames may roll back (the store still opens, consistent). SqliteOptions::fullSync
// selects synchronous=FULL (an fsync per committed frame) where that matters.
//
// A full disk loses nothing while the game runs: a commit that cannot be written keeps its writes
// in memory (reads see them), says so once, retries every frame and says so again when it works.
// Writes still unsaved when the store closes are named in an error line.
//
// Never fails: a file that is not a valid store is moved aside ("<file>.corrupt-<UTC timestamp>",
// with its -wal/-shm/-journal beside it), an error line names both paths, and a fresh store
// starts; a store that cannot be opened at all (folder cannot be created, read-only file, ...)
// runs in memory with an error line saying preferences will not be saved.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/store/prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

struct SqliteOptions {
  bool fullSync = false;  // synchronous=FULL instead of NORMAL (see above)
};

class SqliteStore final : public PrefStore {
 public:
  static std::unique_ptr<SqliteStore> open(const std::filesystem::path& file,
                                           SqliteOptions opts = {});
  ~SqliteStore() override;  // commits what is pending, then closes
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  int getInt(std::string_view key, int def = 0) const override;
  float getFloat(std::string_view key, float def = 0.0f) const override;
  std::string getString(std::string_view key, std::string_view def = {}) const override;
  void setInt(std::string_view key, int v) override;
  void setFloat(std::string_view key, float v) override;
  void setString(std::string_view key, std::string_view v) override;
  bool hasKey(std::string_view key) const override;
  void deleteKey(std::string_view key) override;
  void deleteAll() override;
  void commit() override;
  size_t pendingWrites() const override;

  // False when the file could not be opened and the store runs in memory.
  bool persistent() const { return db_ != nullptr; }
  const std::filesystem::path& file() const { return file_; }
  // Write transactions committed on this connection (counted by sqlite3_commit_hook), including
  // the one that creates the table of a new store.
  uint64_t transactionsCommitted() const { return commits_; }
  // Rows inserted, updated or deleted on this connection (sqlite3_total_changes64).
  int64_t rowsChanged() const;

 private:
  SqliteStore(std::filesystem::path file, SqliteOptions opts);
  bool tryOpen(bool& corrupt, std::string& reason);
  bool setUp(bool& corrupt, std::string& reason);
  bool checkFile(bool& corrupt, std::string& reason);
  bool setUpTable(bool& corrupt, std::string& reason);
  int checkPrefsColumns();
  bool prepareStatements(bool& corrupt, std::string& reason);
  bool failed(int rc, const std::string& what, bool& corrupt, std::string& reason);
  bool loadRows(bool& corrupt, std::string& reason);
  void close();
  int writePending(std::string& message);
  void write(std::string_view key, std::optional<PrefValue> v);
  void checkThread();

  std::filesystem::path file_;
  SqliteOptions opts_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commitStmt_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;

  PrefMap values_;
  // Uncommitted changes by key: a value to write, or nullopt to delete. Coalesced per key.
  std::map<std::string, std::optional<PrefValue>, std::less<>> pending_;
  bool clearAll_ = false;                       // deleteAll() since the last commit
  std::set<std::string, std::less<>> badKeys_;  // rows present in the file but unreadable
  uint64_t commits_ = 0;
  bool failing_ = false;   // last commit failed (logged once, and once more when it works again)
  std::string lastError_;  // why the last commit failed
  std::thread::id owner_;
  std::atomic<bool> warnedThread_{false};

  static int onCommit(void* self);
};

// Renames a broken SQLite `file` to "<file>.corrupt-<UTC timestamp>" (its -wal/-shm/-journal
// beside it, so a fresh file never replays them); false with `err` when it cannot.
bool moveAsideCorrupt(const std::filesystem::path& file, std::filesystem::path& moved,
                      std::string& err);

// The store the runtime uses: SqliteStore::open(file) as a PrefStore.
std::unique_ptr<PrefStore> openSqliteStore(const std::filesystem::path& file);

}  // namespace rt
