// Key-value preferences (the game's PlayerPrefs): 32-bit ints, 32-bit floats and UTF-8 strings
// under case-sensitive string keys. A key holds one value of one kind; writing another kind
// replaces it, and reading it as another kind gives the reader's default.
//
// Stores are main-thread only. Reads come from an in-memory copy, so a write is visible to every
// later read at once; a persistent store gathers the frame's writes and makes them durable in one
// transaction at commit() (called once per frame and at quit).
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace rt {

static_assert(sizeof(int) == 4, "prefs store ints as 32-bit");
static_assert(sizeof(float) == 4, "prefs store floats as 32-bit");

class PrefStore {
 public:
  virtual ~PrefStore() = default;
  virtual int getInt(std::string_view key, int def = 0) const = 0;
  virtual float getFloat(std::string_view key, float def = 0.0f) const = 0;
  virtual std::string getString(std::string_view key, std::string_view def = {}) const = 0;
  virtual void setInt(std::string_view key, int v) = 0;
  virtual void setFloat(std::string_view key, float v) = 0;
  virtual void setString(std::string_view key, std::string_view v) = 0;
  virtual bool hasKey(std::string_view key) const = 0;
  virtual void deleteKey(std::string_view key) = 0;
  virtual void deleteAll() = 0;
  // Writes of the current frame become durable here, in one transaction (called once per frame
  // and at quit). The in-memory store makes it a no-op.
  virtual void commit() = 0;
  // Keys changed (set or deleted) since the last commit; deleteAll() counts as one. Always 0 for
  // the in-memory store.
  virtual size_t pendingWrites() const = 0;
};

// One stored value: int, float or string. Index order is the kind order used by the stores.
using PrefValue = std::variant<int, float, std::string>;

// The in-memory key -> value table both stores read from.
class PrefMap {
 public:
  int getInt(std::string_view key, int def) const;
  float getFloat(std::string_view key, float def) const;
  std::string getString(std::string_view key, std::string_view def) const;
  const PrefValue* find(std::string_view key) const;
  bool has(std::string_view key) const { return find(key) != nullptr; }
  void set(std::string_view key, PrefValue v);
  bool erase(std::string_view key);  // true if the key was there
  void clear() { map_.clear(); }
  size_t size() const { return map_.size(); }
  void forEach(const std::function<void(const std::string&, const PrefValue&)>& fn) const;

 private:
  std::map<std::string, PrefValue, std::less<>> map_;
};

// A store that keeps everything in memory and forgets it at exit.
std::unique_ptr<PrefStore> makeMemoryStore();

// Static facade the game scripts use: Prefs::getInt("Cash") etc., forwarding to the store set by
// use(). With no store set (or after use(nullptr)) it uses a built-in memory store, so it never
// crashes. use() does not take ownership: call use(nullptr) before the store set is destroyed.
class Prefs {
 public:
  static void use(PrefStore* s);
  static PrefStore& store();

  static int getInt(std::string_view key, int def = 0) { return store().getInt(key, def); }
  static float getFloat(std::string_view key, float def = 0.0f) {
    return store().getFloat(key, def);
  }
  static std::string getString(std::string_view key, std::string_view def = {}) {
    return store().getString(key, def);
  }
  static void setInt(std::string_view key, int v) { store().setInt(key, v); }
  static void setFloat(std::string_view key, float v) { store().setFloat(key, v); }
  static void setString(std::string_view key, std::string_view v) { store().setString(key, v); }
  static bool hasKey(std::string_view key) { return store().hasKey(key); }
  static void deleteKey(std::string_view key) { store().deleteKey(key); }
  static void deleteAll() { store().deleteAll(); }
  static void commit() { store().commit(); }
  static size_t pendingWrites() { return store().pendingWrites(); }
  // A file written beside the store outside it (the consent record): in a page, copied to the
  // browser's storage at the end of the frame with the store's own files. Any thread.
  static void fileWritten();
};

}  // namespace rt
