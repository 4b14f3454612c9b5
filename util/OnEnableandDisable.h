// Relays its object's showing and hiding to scene-bound actions, so a panel can call other
// scripts' operations by name when it opens and closes.
#pragma once

#include "platform/core/action.h"
#include "platform/core/engine.h"

class OnEnableandDisable : public rt::Component {
 public:
  rt::ActionList _onEnable;
  rt::ActionList _onDisable;

  void onEnable() override;
  void onDisable() override;
};
