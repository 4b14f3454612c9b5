/*
 * Registers the marker with no fields; its presence alone counts.
 */
#include "level/LevelObj.h"

RT_REFLECT(LevelObj, rt::Component) {}
