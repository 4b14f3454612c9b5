/*
 * Makes both alert pairs reachable through reflection by their member names.
 */
#include "level/rewardsAlert.h"

RT_RECORD(rewardsAlert) {
  t.field("seatBelt", &rewardsAlert::seatBelt);
  t.field("indicators", &rewardsAlert::indicators);
}
