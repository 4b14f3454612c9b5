// Load state of one kind of ad, shared by the ad interface and the mediation manager.
#pragma once

#include <cstdint>

enum class AdsLoadingStatus : int32_t { NotLoaded = 0, Loading = 1, Loaded = 2, NoInventory = 3 };

// Screen anchor of a banner, in the primary network's numbering.
enum class BannerPosition : int32_t {
  Top = 0,
  Bottom = 1,
  TopLeft = 2,
  TopRight = 3,
  BottomLeft = 4,
  BottomRight = 5,
  Center = 6,
};
