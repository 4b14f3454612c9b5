/*
 * Registers rearCam as a component with no reflected fields.
 */
#include "level/rearCam.h"

#include "platform/core/reflect.h"

RT_REFLECT(rearCam, rt::Component) {}
