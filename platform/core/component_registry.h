// The engine's index of its components by class. Each class's components sit in creation order
// (their objects' creation order, then their order on the object), holes left by the destroyed
// closed up now and then, so that "the first live object of a class" is a lookup and "all of a
// class" walks that class alone, never the scene.
//
// A query for a class T matches every class whose components are T's: the records' base chains
// say so, and the language's own cast settles what they cannot (see TypeInfo::is).
#pragma once

#include <cassert>
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace rt {

class ComponentRegistry {
 public:
  struct Query {
    const TypeInfo* type = nullptr;
    CastCheck cast = nullptr;  // null: the records' base chains alone decide
  };
  template <class T>
  static Query queryFor() {
    return {&typeOf<T>(), &castsTo<T>};
  }

  // Called by the engine: a component attached to its object, about to leave it, or whose object
  // has just become live (it may now come first).
  void add(Component* c);
  void remove(Component* c);
  void shown(Component* c);

  // The first component of the query's classes on the first object in creation order, live only
  // unless `includeHidden`.
  Component* first(const Query& q, bool includeHidden) const;
  // Calls `visit(Component*)` for each, in creation order; a visit returning true stops the walk.
  // A visit must not attach or take away components (destroying is deferred, so it may destroy).
  template <class F>
  void each(const Query& q, bool includeHidden, F&& visit) const;

  size_t componentCount() const { return count_; }

 private:
  struct Entry {
    uint64_t object;  // the object's creation index
    uint64_t serial;  // the component's, in order of attaching
    Component* c;     // null: a hole left by a removed component
  };
  struct Bucket {
    const TypeInfo* type = nullptr;
    std::vector<Entry> items;
    size_t holes = 0;
    mutable size_t firstLive = 0;  // no live component sits before it
  };
  struct Match {
    std::vector<uint32_t> buckets;  // whose class is the query's, in order of first meeting
    std::vector<uint32_t> pending;  // met empty: no component to ask the language about yet
    size_t checked = 0;             // buckets_ looked at so far
  };

  std::vector<Bucket> buckets_;
  std::unordered_map<const TypeInfo*, uint32_t> bucketOf_;
  mutable std::unordered_map<uintptr_t, Match> matches_;  // by query class, and cast or not
  size_t count_ = 0;
  mutable int walking_ = 0;

  static bool before(const Entry& a, const Entry& b) {
    return a.object != b.object ? a.object < b.object : a.serial < b.serial;
  }
  static bool usable(const Entry& e, bool includeHidden) {
    return e.c && (includeHidden || e.c->gameObject().live());
  }
  const std::vector<uint32_t>& matching(const Query& q) const;
  bool bucketMatches(const Bucket& b, const Query& q) const;
  void compact(Bucket& b);
};

template <class F>
void ComponentRegistry::each(const Query& q, bool includeHidden, F&& visit) const {
  auto call = [&](Component* c) {
    if constexpr (std::is_same_v<std::invoke_result_t<F&, Component*>, bool>)
      return visit(c);
    else {
      visit(c);
      return false;
    }
  };
  const std::vector<uint32_t>& ids = matching(q);
  ++walking_;
  if (ids.size() == 1) {
    const Bucket& b = buckets_[ids[0]];
    for (size_t i = includeHidden ? 0 : b.firstLive; i < b.items.size(); ++i)
      if (usable(b.items[i], includeHidden) && call(b.items[i].c)) break;
  } else if (ids.size() > 1) {
    // Several classes (a base class's query): merge their lists by creation order.
    std::vector<size_t> at(ids.size(), 0);
    if (!includeHidden)
      for (size_t k = 0; k < ids.size(); ++k) at[k] = buckets_[ids[k]].firstLive;
    while (true) {
      const Entry* best = nullptr;
      size_t bestK = 0;
      for (size_t k = 0; k < ids.size(); ++k) {
        const auto& items = buckets_[ids[k]].items;
        while (at[k] < items.size() && !usable(items[at[k]], includeHidden)) ++at[k];
        if (at[k] < items.size() && (!best || before(items[at[k]], *best))) {
          best = &items[at[k]];
          bestK = k;
        }
      }
      if (!best) break;
      ++at[bestK];
      if (call(best->c)) break;
    }
  }
  --walking_;
}

}  // namespace rt
