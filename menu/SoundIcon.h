// The speaker beside the volume slider: sound waves while there is any volume, a cross at 0.
#pragma once

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

class SoundIcon : public rt::Component {
 public:
  rt::Handle<rt::Slider> volume;
  rt::Handle<rt::GameObject> soundOn, soundOff;

  void lateUpdate() override;
};
