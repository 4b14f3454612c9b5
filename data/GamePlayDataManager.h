// The cash-changed hub of a menu scene. Cash labels (cashUpdate) subscribe to the static
// onPurchaseCar while they are enabled; whoever changes "Cash" writes it first and then asks the
// holder to fire, and every live label re-reads the store.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/engine.h"

class GamePlayDataManager : public rt::Component {
 public:
  // A multicast notification with one integer. Each subscriber keeps the id it was given and
  // removes it when it goes away; firing walks a copy, so a subscriber may leave during the call.
  class Notification {
   public:
    using Id = uint64_t;
    Id add(std::function<void(int)> fn);
    void remove(Id id);
    bool empty() const { return subscribers_.empty(); }
    size_t size() const { return subscribers_.size(); }
    void invoke(int value) const;

   private:
    std::vector<std::pair<Id, std::function<void(int)>>> subscribers_;
    Id next_ = 1;
  };

  // The holder whose start step ran last; empty once that holder is destroyed.
  static inline rt::Handle<GamePlayDataManager> instance;
  // Static, so it outlives scene changes; it holds exactly the labels enabled at the moment.
  static Notification onPurchaseCar;

  int getCash() const { return cash_; }
  void setCash(int value) { cash_ = value; }

  void start() override;

  // Fires onPurchaseCar with `cash` when anyone listens.
  void updateCash();

  // The first holder of the loaded scenes asks its labels to redraw. A menu scene always has
  // one; without it the request is logged, naming the caller, and dropped.
  static void refreshFound(const rt::Component& caller);
  // The same through `instance`, which may be empty between scenes.
  static void refreshInstance();

  // Adds `amount` to "Cash" and returns the new balance, held inside the 32-bit range so a
  // generous credit cannot wrap the balance negative.
  static int addToCash(int64_t amount);

 private:
  int cash_ = 0;  // passed with the notification; labels ignore it and read the store
};

inline GamePlayDataManager::Notification GamePlayDataManager::onPurchaseCar;
