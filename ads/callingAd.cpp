/*
 * Registers callingAd with reflection, exposing no fields or operations of it.
 */
#include "ads/callingAd.h"

RT_REFLECT(callingAd, rt::Component) {}
