// Opens a fixed store address from a button (the address is the binding's argument).
#pragma once

#include <string>

#include "platform/core/engine.h"

class CrossPromo : public rt::Component {
 public:
  void OpenLink(const std::string& link);
};
