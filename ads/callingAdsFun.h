// Carried by scenes; does nothing when its object is shown or hidden.
#pragma once

#include "platform/core/engine.h"

class callingAdsFun : public rt::Component {};
