// Stored values as a hostile or damaged file may hold them: rows of any kind and any value type
// written straight into a store file, then opened, read with every reader, written and read back.
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "fuzz_common.h"
#include "platform/store/sqlite_store.h"

namespace {

// A cursor over the fuzzer's bytes, which it does not own. No read goes past the end: once the
// input is spent, byte() gives 0 and bytes() an empty string, so callers need no length checks.
struct Input {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  std::string bytes(size_t k) {
    // Clamped before the copy: asking for 8 bytes with 3 left gives 3.
    k = std::min(k, n);
    std::string s(reinterpret_cast<const char*>(p), k);
    p += k;
    n -= k;
    return s;
  }
  int64_t int64() {
    // Starts at zero because fewer than 8 bytes may be left; the bytes not copied then stay zero.
    int64_t v = 0;
    const std::string b = bytes(8);
    std::memcpy(&v, b.data(), b.size());
    return v;
  }
};

// One byte picks the type and the bytes after it make the value, whatever type the column
// declares. Spent input picks case 0 with value 0, so a row cut short is filled up with integer
// zeros.
void bindAny(sqlite3_stmt* st, int col, Input& in) {
  switch (in.byte() % 5) {
    case 0:
      sqlite3_bind_int64(st, col, in.int64());
      break;
    case 1: {
      double d = 0;
      // Eight raw bytes taken as a bit pattern, so infinities and denormals come up too; SQLite
      // stores a NaN as NULL.
      const int64_t bits = in.int64();
      std::memcpy(&d, &bits, sizeof d);
      sqlite3_bind_double(st, col, d);
      break;
    }
    case 2: {
      const std::string s = in.bytes(in.byte());
      // SQLITE_TRANSIENT makes SQLite copy the bytes, which it must, since `s` is gone before the
      // statement is stepped.
      sqlite3_bind_text(st, col, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      break;
    }
    case 3: {
      const std::string s = in.bytes(in.byte());
      sqlite3_bind_blob(st, col, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      break;
    }
    default:
      sqlite3_bind_null(st, col);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::fuzz::quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  // The process id keeps fuzzing processes that run side by side off each other's file.
  static const fs::path file =
      fs::temp_directory_path() / ("roadtest-fuzz-store-" + std::to_string(getpid()) + ".db");
  // The side files go too: a log left from the previous input must not meet the new database.
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
  Input in{data, size};
  std::vector<std::string> keys;
  {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // Declared column types are only affinities in SQLite, so a blob in `ival` is accepted.
    sqlite3_exec(db,
                 "PRAGMA application_id=1381257286; PRAGMA user_version=1;"
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                 "ival INTEGER, fval REAL, sval TEXT) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES(?1, ?2, ?3, ?4, ?5)", -1, &st,
                       nullptr);
    // Each turn takes at least the key's length byte, so the loop ends even without the cap of 64.
    while (in.n > 0 && keys.size() < 64) {
      // Keys are 0 to 15 arbitrary bytes, so they may be empty or repeat. A key is kept even if
      // its row is refused, as with a NULL `kind`.
      keys.push_back(in.bytes(in.byte() % 16));
      sqlite3_bind_text(st, 1, keys.back().data(), static_cast<int>(keys.back().size()),
                        SQLITE_TRANSIENT);
      for (int col = 2; col <= 5; ++col) bindAny(st, col, in);
      sqlite3_step(st);
      sqlite3_reset(st);
      sqlite3_clear_bindings(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  {
    // This store's scope ends before the file is opened again, so the checks below read from the
    // file.
    auto store = rt::SqliteStore::open(file);
    for (const auto& k : keys) {
      store->getInt(k);
      store->getFloat(k);
      store->getString(k);
      store->hasKey(k);
    }
    // What is written now reads back the same after a reopen, whatever the file held before.
    for (size_t i = 0; i < keys.size(); ++i) {
      // The position picks the action: 0 writes -100, 1 writes a string, 2 deletes, 3 writes -79.
      if (i % 3 == 0) store->setInt(keys[i], static_cast<int>(i) * 7 - 100);
      if (i % 3 == 1) store->setString(keys[i], keys[i] + "!");
      if (i % 3 == 2) store->deleteKey(keys[i]);
    }
    store->commit();
  }
  auto store = rt::SqliteStore::open(file);
  // Later writes of a repeated key win, so check each key by its last position.
  for (size_t i = 0; i < keys.size(); ++i) {
    // For keys a, b, a, position 0 is skipped and position 2 demands that a is gone.
    bool last = true;
    for (size_t j = i + 1; j < keys.size(); ++j) last = last && keys[j] != keys[i];
    if (!last) continue;
    // The -1 can't pass for a written value, as 7i - 100 is never -1 for a whole i.
    if (i % 3 == 0 && store->getInt(keys[i], -1) != static_cast<int>(i) * 7 - 100)
      rt::fuzz::broken("an int written to the store did not read back");
    if (i % 3 == 1 && store->getString(keys[i]) != keys[i] + "!")
      rt::fuzz::broken("a string written to the store did not read back");
    if (i % 3 == 2 && store->hasKey(keys[i])) rt::fuzz::broken("a deleted key is still there");
  }
  return 0;
}
