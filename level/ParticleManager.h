// Where a level's effects and its end camera are kept for scripts to find; nothing reads them yet.
#pragma once

#include "platform/core/engine.h"

class ParticleManager : public rt::Component {
 public:
  static inline rt::Handle<ParticleManager> instance;  // set in the start step

  rt::Handle<rt::GameObject> LevelParticles;
  rt::Handle<rt::GameObject> CoinParticles;
  rt::Handle<rt::GameObject> levelEndCamera;

  void start() override;
};
