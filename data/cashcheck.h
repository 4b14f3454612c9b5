// Redraws the cash labels each time its object is shown. The enable order is the tree order, so
// it only reaches labels that are already enabled: put it on the label's own object after the
// cashUpdate, or on a child after the labels of its panel.
#pragma once

#include "platform/core/engine.h"

class cashcheck : public rt::Component {
 public:
  void onEnable() override;
};
