// Gives "Decal" its first value once per install and publishes it in selectedDecal. The decal
// choice screen itself is not in the game: its operations accept their calls and do nothing.
#pragma once

#include <vector>

#include "platform/core/engine.h"

class DecalManager : public rt::Component {
 public:
  static constexpr int kFirstDecal = 10;

  std::vector<rt::Handle<rt::GameObject>> body;
  int currentDecal = 0;
  int temp = 0;
  int tmp = 0;
  rt::Handle<rt::GameObject> Handles;
  static inline int selectedDecal = kFirstDecal;

  void start() override;

  void SelectDecal(int decal);
  void OnDecalSelection();
  void Apply();
  void NotApply();
  void Back();
};
