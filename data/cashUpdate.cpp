/*
 * Subscribes on enable and unsubscribes on disable with the id kept in between, so the two must
 * stay paired.
 */
#include "data/cashUpdate.h"

#include <string>

#include "data/PrefKeys.h"
#include "platform/store/prefs.h"

void cashUpdate::onEnable() {
  // The callback holds a handle, not this, because a notification in progress may still call it
  // after the label is destroyed.
  rt::Handle<cashUpdate> self(this);
  subscription_ = GamePlayDataManager::onPurchaseCar.add([self](int cash) {
    if (cashUpdate* label = self.get()) label->updateCash(cash);
  });
}

void cashUpdate::onDisable() {
  GamePlayDataManager::onPurchaseCar.remove(subscription_);
  subscription_ = 0;
}

void cashUpdate::updateCash(int /*cash*/) {
  if (rt::Label* text = CashText.get())
    text->text = std::to_string(rt::Prefs::getInt(PrefKeys::Cash));
}

RT_REFLECT(cashUpdate, rt::Component) {
  t.field("CashText", &cashUpdate::CashText);
  t.field("liveCash", &cashUpdate::liveCash);
  t.op("updateCash", &cashUpdate::updateCash);
}
