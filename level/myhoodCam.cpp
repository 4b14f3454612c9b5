/*
 * Registers myhoodCam for reflection; there is no behaviour to run here.
 */
#include "level/myhoodCam.h"

#include "platform/core/reflect.h"

RT_REFLECT(myhoodCam, rt::Component) {}
