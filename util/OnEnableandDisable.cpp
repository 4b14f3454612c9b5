/*
 * Runs the whole enable list on each showing and the disable list on each hiding.
 */
#include "util/OnEnableandDisable.h"

void OnEnableandDisable::onEnable() {
  rt::invokeAll(_onEnable);
}

void OnEnableandDisable::onDisable() {
  rt::invokeAll(_onDisable);
}

RT_REFLECT(OnEnableandDisable, rt::Component) {
  t.field("_onEnable", &OnEnableandDisable::_onEnable);
  t.field("_onDisable", &OnEnableandDisable::_onDisable);
}
