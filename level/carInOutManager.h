// The view button: steps through four views; the first of them hides `objectFalse`.
#pragma once

#include <vector>

#include "platform/core/engine.h"

class carInOutManager : public rt::Component {
 public:
  static constexpr int kViews = 4;

  int count = 0;  // the view shown: 0 to 3
  std::vector<rt::Handle<rt::GameObject>> objectFalse;

  void onButtonClick();
  void allcheck(bool shown);
};
