// Shows the parking bay's touch count only once there is something to count: a level without a
// bay, or a driver who has not touched a post, sees no bare "0" on the screen.
#pragma once

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

class touchCounter : public rt::Component {
 public:
  rt::Handle<rt::Label> count;       // the label the bay writes the count into
  rt::Handle<rt::GameObject> badge;  // shown while the count is above 0

  void update() override;
};
