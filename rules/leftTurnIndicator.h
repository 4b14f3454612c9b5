// A route element before a left turn. It either judges the left indicator (reward or fine alert
// through the conduct holder) or, in teaching mode, slows the game to a crawl and shows the
// tutorial panel, whose close button restores the time scale. Only the left side is judged.
#pragma once

#include "platform/core/engine.h"

class leftTurnIndicator : public rt::Component {
 public:
  static constexpr float kTutorialTimeScale = 0.15f;

  rt::Handle<rt::GameObject> thisObject;
  rt::Handle<rt::GameObject> nextObject;
  bool leftIndicatorTutorial = false;  // teaches instead of judging, even with the check set
  rt::Handle<rt::GameObject> tutorialPanel;
  bool leftIndicatorCheck = false;
  bool final = false;  // a designer's switch: the volume ignores the car

  void start() override;
  void onTriggerEnter(rt::Collider& other) override;
};
