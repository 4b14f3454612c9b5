// One set of ad identifiers: the primary network's units per kind and tier and the fallback
// network's game and placement ids. Filled in the scene; all empty when made.
#pragma once

#include <string>

struct VexaADMobID {
  std::string VantorId;                // fallback network's game id
  std::string Vantor_Interstitial_ID;  // fallback interstitial placement
  std::string Vantor_RewardedVideo;    // fallback rewarded placement
  std::string AdmobAPPID;              // primary network's app id; read by the network's set-up
  std::string Intersitial;             // primary interstitial, high tier
  std::string SmallBanner_1_Medium_Ecpm;
  std::string Small_banners_1_Low_Ecpm;
  std::string SmallBanner_2_Medium_Ecpm;
  std::string Small_banners_2_Low_Ecpm;
  std::string MediumBanner_Medium_Ecpm;
  std::string MediumBanner_Low_Ecpm;
  std::string RewardedVideo;  // primary rewarded video, high tier
  std::string RewardedInt;    // primary rewarded interstitial, high tier
};
