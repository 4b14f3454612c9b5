// One line of the first lesson's hint bar. It names the keys, the pad buttons or the on-screen
// controls of whatever the player last drove with, and it moves on by itself once the player has
// done what it asks: it hides and shows the next hint.
#pragma once

#include <string>

#include "platform/core/engine.h"

class lessonHint : public rt::Component {
 public:
  static constexpr float kMovingKmh = 8;  // "moving": the car has clearly set off

  std::string keyboard;  // the text for each device; an empty one falls back to `touch`
  std::string pad;
  std::string touch;
  // What finishes this hint: "belt" (the seat belt is fastened or judged), "moving" (the car
  // goes faster than kMovingKmh), or "" (the route hides it).
  std::string doneWhen;
  rt::Handle<rt::GameObject> next;  // shown once this one is done

  void onEnable() override;
  void update() override;

  // The text for the device in use.
  const std::string& text() const;
  bool done() const;

 private:
  void showText();
};
