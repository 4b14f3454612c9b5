// Opens a fixed store address from a button (the address is the binding's argument).
#pragma once

#include <string>

#include "platform/core/engine.h"

class CPLink : public rt::Component {
 public:
  void OpenCP(const std::string& Link);
};
