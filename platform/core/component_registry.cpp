/*
 * Files components into one sorted bucket per class and answers queries from those buckets. A
 * component remembers its bucket and slot, so removal needs no search, but code that moves entries
 * must rewrite regSlot_. Removal leaves a hole, closed later by compact(). firstLive is a lower
 * bound: add() and shown() pull it down, first() pushes it up.
 */
#include "platform/core/component_registry.h"

#include <algorithm>

namespace rt {

void ComponentRegistry::add(Component* c) {
  assert(walking_ == 0 && "components attached during a walk over their class");
  // Buckets are not erased, so an id cached in matches_ stays good.
  auto [it, fresh] = bucketOf_.try_emplace(c->type_, static_cast<uint32_t>(buckets_.size()));
  if (fresh) buckets_.push_back(Bucket{c->type_, {}, 0, 0});
  Bucket& b = buckets_[it->second];
  Entry e{c->owner_->creationIndex(), c->serial_, c};
  size_t at = b.items.size();
  if (b.items.empty() || before(b.items.back(), e)) {
    b.items.push_back(e);
  } else {
    // A component added later to an older object goes among the others of its class.
    at = static_cast<size_t>(std::upper_bound(b.items.begin(), b.items.end(), e, before) -
                             b.items.begin());
    // Among (object, serial) entries (1,1), (4,2), (7,3), a new (4,9) goes to slot 2 and (7,3)
    // moves to slot 3, so its regSlot_ must follow.
    b.items.insert(b.items.begin() + static_cast<std::ptrdiff_t>(at), e);
    for (size_t i = at + 1; i < b.items.size(); ++i)
      if (Component* moved = b.items[i].c) moved->regSlot_ = static_cast<uint32_t>(i);
  }
  c->regBucket_ = static_cast<int32_t>(it->second);
  c->regSlot_ = static_cast<uint32_t>(at);
  b.firstLive = std::min(b.firstLive, at);
  ++count_;
}

void ComponentRegistry::remove(Component* c) {
  assert(walking_ == 0 && "components taken away during a walk over their class");
  if (c->regBucket_ < 0) return;
  Bucket& b = buckets_[static_cast<size_t>(c->regBucket_)];
  assert(c->regSlot_ < b.items.size() && b.items[c->regSlot_].c == c);
  // The entry keeps its object and serial, so the binary search in add() still finds a sorted
  // list.
  b.items[c->regSlot_].c = nullptr;
  c->regBucket_ = -1;
  // With 100 entries the 30th hole closes the bucket up: 120 > 116.
  ++b.holes;
  --count_;
  // Closing up when a quarter are holes keeps walks short and costs O(1) a removal over time.
  if (b.holes * 4 > b.items.size() + 16) compact(b);
}

void ComponentRegistry::shown(Component* c) {
  if (c->regBucket_ < 0) return;
  Bucket& b = buckets_[static_cast<size_t>(c->regBucket_)];
  // first() may have moved the hint past this component while its object was hidden.
  b.firstLive = std::min<size_t>(b.firstLive, c->regSlot_);
}

void ComponentRegistry::compact(Bucket& b) {
  size_t w = 0;
  for (size_t r = 0; r < b.items.size(); ++r) {
    if (!b.items[r].c) continue;
    b.items[r].c->regSlot_ = static_cast<uint32_t>(w);
    b.items[w++] = b.items[r];
  }
  b.items.resize(w);
  b.holes = 0;
  b.firstLive = 0;
}

// The components of a bucket share one class, so the first one found answers for the rest.
bool ComponentRegistry::bucketMatches(const Bucket& b, const Query& q) const {
  if (b.type->isA(*q.type)) return true;
  if (!q.cast) return false;
  for (const Entry& e : b.items)
    if (e.c) return b.type->is(*q.type, q.cast, *e.c);
  return false;
}

const std::vector<uint32_t>& ComponentRegistry::matching(const Query& q) const {
  // TypeInfo is aligned to more than one byte, which leaves the pointer's lowest bit free to tell
  // cast queries apart.
  Match& m = matches_[reinterpret_cast<uintptr_t>(q.type) | (q.cast ? 1u : 0u)];
  // Classes met since the last query; and those met empty, whose match waited for a component.
  auto decide = [&](uint32_t id) {
    const Bucket& b = buckets_[id];
    bool known = b.type->isA(*q.type) || !q.cast ||
                 std::any_of(b.items.begin(), b.items.end(), [](const Entry& e) { return e.c; });
    if (!known) {
      m.pending.push_back(id);
      return;
    }
    if (bucketMatches(b, q)) m.buckets.push_back(id);
  };
  if (!m.pending.empty()) {
    // Moved out first, because decide() may put an id back into pending.
    auto waiting = std::move(m.pending);
    m.pending.clear();
    for (uint32_t id : waiting) decide(id);
  }
  for (; m.checked < buckets_.size(); ++m.checked) decide(static_cast<uint32_t>(m.checked));
  return m.buckets;
}

Component* ComponentRegistry::first(const Query& q, bool includeHidden) const {
  const std::vector<uint32_t>& ids = matching(q);
  if (ids.size() == 1 && !includeHidden) {
    // The lookup the frame leans on: the hint moves past what is hidden, once.
    const Bucket& b = buckets_[ids[0]];
    size_t i = b.firstLive;
    while (i < b.items.size() && !usable(b.items[i], false)) ++i;
    // Entries passed here are holes or hidden; shown() lowers the hint again when one becomes
    // live.
    b.firstLive = i;
    return i < b.items.size() ? b.items[i].c : nullptr;
  }
  Component* found = nullptr;
  each(q, includeHidden, [&](Component* c) {
    found = c;
    return true;
  });
  return found;
}

}  // namespace rt
