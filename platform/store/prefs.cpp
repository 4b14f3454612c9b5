/*
 * Implements the typed key-value table, the in-memory store built on it, and the facade's choice
 * of store. Calls on Prefs go through store(), which picks the store set by use() or the built-in
 * one anew each time, so a switch takes effect at the next call. A frame-end hook commits
 * whichever store is current then.
 */
#include "platform/store/prefs.h"

#include <atomic>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include "platform/core/systems.h"

namespace rt {

const PrefValue* PrefMap::find(std::string_view key) const {
  auto it = map_.find(key);
  return it == map_.end() ? nullptr : &it->second;
}

// The kind must match exactly, with no conversion: after set("Cash", 5.0f), getInt("Cash", 7)
// gives 7, the same as for a missing key.
int PrefMap::getInt(std::string_view key, int def) const {
  const PrefValue* v = find(key);
  const int* i = v ? std::get_if<int>(v) : nullptr;
  return i ? *i : def;
}

float PrefMap::getFloat(std::string_view key, float def) const {
  const PrefValue* v = find(key);
  const float* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : def;
}

std::string PrefMap::getString(std::string_view key, std::string_view def) const {
  const PrefValue* v = find(key);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(def);
}

// The lookup works on the view, so a key string is built only for a new key. Assigning the whole
// variant lets a key change its kind.
void PrefMap::set(std::string_view key, PrefValue v) {
  auto it = map_.find(key);
  if (it != map_.end()) {
    it->second = std::move(v);
  } else {
    map_.emplace(std::string(key), std::move(v));
  }
}

bool PrefMap::erase(std::string_view key) {
  auto it = map_.find(key);
  if (it == map_.end()) return false;
  map_.erase(it);
  return true;
}

// Visits keys in sorted order. The callback must not erase entries, as that could invalidate the
// loop's iterator.
void PrefMap::forEach(const std::function<void(const std::string&, const PrefValue&)>& fn) const {
  for (const auto& [k, v] : map_) fn(k, v);
}

namespace {

class MemoryStore final : public PrefStore {
 public:
  int getInt(std::string_view key, int def) const override { return map_.getInt(key, def); }
  float getFloat(std::string_view key, float def) const override { return map_.getFloat(key, def); }
  std::string getString(std::string_view key, std::string_view def) const override {
    return map_.getString(key, def);
  }
  void setInt(std::string_view key, int v) override { map_.set(key, v); }
  void setFloat(std::string_view key, float v) override { map_.set(key, v); }
  void setString(std::string_view key, std::string_view v) override {
    // Copied into a string, because the table must own its text after the caller's view is gone.
    map_.set(key, std::string(v));
  }
  bool hasKey(std::string_view key) const override { return map_.has(key); }
  void deleteKey(std::string_view key) override { map_.erase(key); }
  void deleteAll() override { map_.clear(); }
  void commit() override {}
  size_t pendingWrites() const override { return 0; }

 private:
  PrefMap map_;
};

PrefStore* g_current = nullptr;

PrefStore& builtinStore() {
  static PrefStore* s = makeMemoryStore().release();  // never destroyed: safe at static teardown
  return *s;
}

}  // namespace

std::unique_ptr<PrefStore> makeMemoryStore() {
  return std::make_unique<MemoryStore>();
}

void Prefs::use(PrefStore* s) {
  g_current = s;
}

PrefStore& Prefs::store() {
  return g_current ? *g_current : builtinStore();
}

// Each frame's writes reach storage as one transaction, at the end of the frame. In the browser
// the files live in memory: a frame that committed has the page copy them to the browser's
// storage (the page's roadtestSyncData, which a page without persistent storage leaves out).
static std::atomic<bool> g_fileWritten{false};

void Prefs::fileWritten() {
  g_fileWritten = true;
}

static const FrameEndHook commitAtFrameEnd("store commit", [] {
#ifdef __EMSCRIPTEN__
  // Reading and clearing the flag in one step keeps a fileWritten() from another thread: one that
  // arrives after the exchange stays set for the next frame.
  const bool besides = g_fileWritten.exchange(false);
  // Asked before the commit, which brings the count of pending writes back to zero.
  const bool wrote = Prefs::store().pendingWrites() > 0 || besides;
  Prefs::commit();
  if (wrote) {
    EM_ASM({
      if (typeof Module != 'undefined' && Module['roadtestSyncData']) Module['roadtestSyncData']();
    });
  }
#else
  Prefs::commit();
#endif
});

}  // namespace rt
