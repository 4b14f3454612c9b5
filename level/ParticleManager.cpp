/*
 * Publishes this component through the static handle when it starts, so the latest one to start is
 * found.
 */
#include "level/ParticleManager.h"

void ParticleManager::start() {
  instance = this;
}

RT_REFLECT(ParticleManager, rt::Component) {
  t.staticField("instance", &ParticleManager::instance);
  t.field("LevelParticles", &ParticleManager::LevelParticles);
  t.field("CoinParticles", &ParticleManager::CoinParticles);
  t.field("levelEndCamera", &ParticleManager::levelEndCamera);
}
