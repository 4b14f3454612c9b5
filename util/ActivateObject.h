// Shows the first child of its object when it starts.
#pragma once

#include "platform/core/engine.h"

class ActivateObject : public rt::Component {
 public:
  static inline rt::Handle<ActivateObject> instance;  // the one that woke last

  void awake() override;
  void start() override;

  void activateObject();
};
