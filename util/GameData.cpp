#include "util/GameData.h"

void GameData::start() {
  // A missing template is reported by instantiate itself.
  rt::engine().instantiate(kCarControlTemplate, rt::Vec3::zero(), rt::Quat{});
}

RT_REFLECT(GameData, rt::Component) {}
