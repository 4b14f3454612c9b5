// A cash label: while enabled it listens to GamePlayDataManager::onPurchaseCar and redraws from
// "Cash" when it fires. Being enabled does not redraw it; a cashcheck or the script that showed it
// fires the notification.
#pragma once

#include "data/GamePlayDataManager.h"
#include "platform/ui/ui.h"

class cashUpdate : public rt::Component {
 public:
  rt::Handle<rt::Label> CashText;
  bool liveCash = false;  // a designer's note; nothing reads it

  void onEnable() override;
  void onDisable() override;

  // The subscriber: the argument is ignored, the label shows what the store holds.
  void updateCash(int cash);

 private:
  GamePlayDataManager::Notification::Id subscription_ = 0;
};
