/*
 * Registers mydefaultCam with the engine's reflection, exposing no fields or operations.
 */
#include "level/mydefaultCam.h"

#include "platform/core/reflect.h"

RT_REFLECT(mydefaultCam, rt::Component) {}
