/*
 * Registers callingAdsFun with reflection, exposing no fields or operations of it.
 */
#include "ads/callingAdsFun.h"

RT_REFLECT(callingAdsFun, rt::Component) {}
