/*
 * Changes the stored cash balance and tells subscribers when to redraw. Two paths lead to the
 * notification: addToCash writes the store and fires by itself, while the refresh functions find a
 * holder and let its updateCash fire. The subscriber list is static, so both paths reach the same
 * listeners.
 */
#include "data/GamePlayDataManager.h"

#include <algorithm>
#include <limits>

#include "data/PrefKeys.h"
#include "platform/core/log.h"
#include "platform/store/prefs.h"

GamePlayDataManager::Notification::Id GamePlayDataManager::Notification::add(
    std::function<void(int)> fn) {
  // Ids start at 1, which leaves 0 free to mean no subscription.
  Id id = next_++;
  subscribers_.emplace_back(id, std::move(fn));
  return id;
}

void GamePlayDataManager::Notification::remove(Id id) {
  std::erase_if(subscribers_, [id](const auto& s) { return s.first == id; });
}

void GamePlayDataManager::Notification::invoke(int value) const {
  // A subscriber removed during this call is still in the copy and may still be called, so its
  // function must cope with its owner being gone.
  auto copy = subscribers_;
  for (auto& [id, fn] : copy) fn(value);
}

void GamePlayDataManager::start() {
  instance = this;
  updateCash();
}

void GamePlayDataManager::updateCash() {
  if (!onPurchaseCar.empty()) onPurchaseCar.invoke(cash_);
}

void GamePlayDataManager::refreshFound(const rt::Component& caller) {
  if (auto* holder = rt::findFirst<GamePlayDataManager>()) {
    holder->updateCash();
    return;
  }
  rt::Log::error(caller.type().name + " on \"" + caller.gameObject().path() + "\": the scene \"" +
                 rt::engine().activeScene() +
                 "\" has no GamePlayDataManager; the cash labels keep their text");
}

void GamePlayDataManager::refreshInstance() {
  if (auto* holder = instance.get()) holder->updateCash();
}

int GamePlayDataManager::addToCash(int64_t amount) {
  int64_t sum = int64_t{rt::Prefs::getInt(PrefKeys::Cash)} + amount;
  // The sum is formed in 64 bits first: 2,147,483,600 plus 100 is held at 2,147,483,647.
  sum = std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  rt::Prefs::setInt(PrefKeys::Cash, static_cast<int>(sum));
  // Every change of the balance is one the screens show: a claim, a doubling, a purchase or a
  // wheel prize that no caller announced would leave a label on the old figure.
  if (!onPurchaseCar.empty()) onPurchaseCar.invoke(static_cast<int>(sum));
  return static_cast<int>(sum);
}

RT_REFLECT(GamePlayDataManager, rt::Component) {
  t.property("cash", &GamePlayDataManager::getCash, &GamePlayDataManager::setCash);
  t.op("updateCash", &GamePlayDataManager::updateCash);
}
