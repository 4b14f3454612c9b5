// A marker on one of the car's camera positions; it has no fields and nothing looks it up.
#pragma once

#include "platform/core/component.h"

class myhoodCam : public rt::Component {};
