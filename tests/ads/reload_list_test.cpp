// The reload lists and the slot flag pairs the manager shares across threads.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "ads/ReloadList.h"
#include "ads/TierFlag.h"

namespace adtest {
namespace {

struct Call {
  int who = 0;
  std::vector<int>* journal = nullptr;
  void operator()() const { journal->push_back(who); }
  bool operator==(const Call& o) const { return who == o.who; }
};

TEST(ReloadList, RemoveTakesTheLastEqualEntryAndInvokeCallsEachInOrder) {
  std::vector<int> journal;
  ReloadList<Call> list;
  for (int who : {1, 2, 1, 3}) list.add({who, &journal});
  list.remove({1, &journal});
  list.remove({9, &journal});  // none equal: nothing happens
  std::vector<int> left;
  for (const auto& c : list.entries()) left.push_back(c.who);
  EXPECT_EQ(left, (std::vector<int>{1, 2, 3}));
  list.invoke();
  EXPECT_EQ(journal, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(list.added(), 4u);
  EXPECT_EQ(list.removed(), 1u);
}

// The manager's loads add to the very list being invoked; they act on the next list.
TEST(ReloadList, EntriesThatChangeTheListDuringInvokeChangeTheNextOne) {
  struct Adder {
    ReloadList<Adder>* list;
    int* runs;
    void operator()() const {
      ++*runs;
      list->add(*this);
    }
    bool operator==(const Adder&) const { return true; }
  };
  ReloadList<Adder> list;
  int runs = 0;
  list.add({&list, &runs});
  list.add({&list, &runs});
  list.invoke();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(list.size(), 4u);
}

// Each thread removes only entries of its own kind, after adding one, so every remove finds an
// entry: whatever the interleaving, the list must end with exactly adds minus removes per kind.
TEST(ReloadListConcurrency, AddsAndRemovesFromManyThreadsLoseNothing) {
  ReloadList<Call> list;
  constexpr int kThreads = 8, kOps = 600;
  std::vector<int> removes(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      std::mt19937 rng(t);
      for (int i = 0; i < kOps; ++i) {
        list.add({t});
        if (rng() % 2) {
          list.remove({t});
          ++removes[t];
        }
      }
    });
  for (auto& th : threads) th.join();
  std::vector<int> left(kThreads, 0);
  for (const auto& c : list.entries()) ++left[c.who];
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(left[t], kOps - removes[t]) << "kind " << t;
  EXPECT_EQ(list.size(), list.added() - list.removed());
}

TEST(TierFlag, SettingEitherFlagOfAPairSetsItsPartnerToTheOpposite) {
  TierFlag::Pair pair{true};
  TierFlag primary{pair, true}, fallback{pair, false};
  EXPECT_TRUE(primary);
  EXPECT_FALSE(fallback);
  struct Step {
    TierFlag* flag;
    bool value;
    bool primaryAfter;
  };
  for (Step s :
       {Step{&fallback, true, false}, Step{&fallback, true, false}, Step{&primary, true, true},
        Step{&primary, false, false}, Step{&fallback, false, true}}) {
    *s.flag = s.value;
    EXPECT_EQ(static_cast<bool>(primary), s.primaryAfter);
    EXPECT_NE(static_cast<bool>(primary), static_cast<bool>(fallback));
  }
}

}  // namespace
}  // namespace adtest
