// Marks a level's root object: the route, signs and traffic hang below it, and the level
// controller hides and shows it as a whole.
#pragma once

#include "platform/core/engine.h"

class LevelObj : public rt::Component {};
