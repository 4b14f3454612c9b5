/*
 * Registers the identifier record's fields with reflection under fixed names, by which scene data
 * fills them.
 */
#include "ads/VexaADMobID.h"

#include "platform/core/reflect.h"

RT_RECORD(VexaADMobID) {
  t.field("VantorId", &VexaADMobID::VantorId);
  t.field("Vantor_Interstitial_ID", &VexaADMobID::Vantor_Interstitial_ID);
  t.field("Vantor_RewardedVideo", &VexaADMobID::Vantor_RewardedVideo);
  t.field("AdmobAPPID", &VexaADMobID::AdmobAPPID);
  // The key repeats the member's spelling; changing it here alone would orphan values saved under
  // it.
  t.field("Intersitial", &VexaADMobID::Intersitial);
  // A slot's medium unit loads first; its low unit takes over when that load fails.
  t.field("SmallBanner_1_Medium_Ecpm", &VexaADMobID::SmallBanner_1_Medium_Ecpm);
  t.field("Small_banners_1_Low_Ecpm", &VexaADMobID::Small_banners_1_Low_Ecpm);
  t.field("SmallBanner_2_Medium_Ecpm", &VexaADMobID::SmallBanner_2_Medium_Ecpm);
  t.field("Small_banners_2_Low_Ecpm", &VexaADMobID::Small_banners_2_Low_Ecpm);
  t.field("MediumBanner_Medium_Ecpm", &VexaADMobID::MediumBanner_Medium_Ecpm);
  t.field("MediumBanner_Low_Ecpm", &VexaADMobID::MediumBanner_Low_Ecpm);
  t.field("RewardedVideo", &VexaADMobID::RewardedVideo);
  t.field("RewardedInt", &VexaADMobID::RewardedInt);
}
