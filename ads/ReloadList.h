// A reload list of the mediation manager: an ordered list of one slot's load operation, bound to
// the manager, added to when a load is asked for and taken from as the ad's events arrive. When
// the slot gives up on its first network or tier, the list is invoked and the load runs once per
// entry left.
//
// Network threads add and remove while the main thread invokes, so the list is an immutable
// snapshot that add and remove replace whole: build the new list, compare-and-swap it in, and
// retry on conflict. No entry is ever lost to a concurrent change.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ads/atomic_shared.h"

template <class Entry>
class ReloadList {
 public:
  using Entries = std::vector<Entry>;

  ReloadList() = default;
  ReloadList(const ReloadList&) = delete;
  ReloadList& operator=(const ReloadList&) = delete;

  void add(const Entry& entry) {
    replace([&](Entries& list) {
      list.push_back(entry);
      return true;
    });
    added_.fetch_add(1);
  }
  // Takes out the last entry equal to `entry`; nothing happens when none is.
  void remove(const Entry& entry) {
    const bool took = replace([&](Entries& list) {
      for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (*it == entry) {
          list.erase(std::next(it).base());
          return true;
        }
      return false;
    });
    if (took) removed_.fetch_add(1);
  }
  // Calls every entry of the list as it is now, in order. The entries themselves may add to or
  // remove from the list; they act on the list that follows, not on the one being walked.
  void invoke() const {
    auto snapshot = entries_.load();
    if (!snapshot) return;
    for (const Entry& e : *snapshot) e();
  }
  size_t size() const {
    auto snapshot = entries_.load();
    return snapshot ? snapshot->size() : 0;
  }
  Entries entries() const {
    auto snapshot = entries_.load();
    return snapshot ? *snapshot : Entries{};
  }
  // Adds made, and removes that found an entry, over the list's life: size() is their difference.
  uint64_t added() const { return added_.load(); }
  uint64_t removed() const { return removed_.load(); }

  // A new run (tests start one per case): empty, counts at zero.
  void clear() {
    entries_.store(nullptr);
    added_.store(0);
    removed_.store(0);
  }

 private:
  // `edit` changes a copy of the current list and says whether it changed anything.
  template <class Edit>
  bool replace(Edit edit) {
    auto current = entries_.load();
    while (true) {
      auto next = std::make_shared<Entries>(current ? *current : Entries{});
      if (!edit(*next)) return false;
      if (entries_.compareExchange(current, std::shared_ptr<const Entries>(std::move(next))))
        return true;
    }
  }

  rt::AtomicShared<const Entries> entries_;
  std::atomic<uint64_t> added_{0};
  std::atomic<uint64_t> removed_{0};
};
