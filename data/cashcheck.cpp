/*
 * Turns being enabled into a refresh request, passing itself so a failure can name it.
 */
#include "data/cashcheck.h"

#include "data/GamePlayDataManager.h"

void cashcheck::onEnable() {
  GamePlayDataManager::refreshFound(*this);
}

RT_REFLECT(cashcheck, rt::Component) {}
