// The player's car as the stop line and the yield sign judge it: the one the conduct holder found.
#pragma once

#include "level/gamePlayManager.h"

namespace playerCar {

// Null while the level has no conduct holder or it has not found the car yet.
inline rt::CarController* active() {
  gamePlayManager* conduct = gamePlayManager::instance.get();
  return conduct ? conduct->activePlayer.get() : nullptr;
}

}  // namespace playerCar
