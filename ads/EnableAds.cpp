/*
 * Registers the timer under its name as a reflected field.
 */
#include "ads/EnableAds.h"

RT_REFLECT(EnableAds, rt::Component) {
  t.field("CPAdsEnableTimer", &EnableAds::CPAdsEnableTimer);
}
