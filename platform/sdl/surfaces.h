// What a material looks like beyond its colour: which of the town's surface textures it wears
// (assets/textures/surface_N_*.png, drawn by tools/textures/make_textures.py), how many metres
// one tile of it covers, and whether it glows (lamps: lit by themselves, not by the sun).
#pragma once

#include <string_view>

namespace rt::desktop {

struct Surface {
  int layer = 0;     // 0: plain colour; otherwise the texture's number in its file name
  float metres = 1;  // one tile of the texture covers this many metres
  float glow = 0;    // 0 lit by the sun and the sky; 1 shines by itself
};

// By material name; an unknown or empty name is plain colour.
Surface surfaceOf(std::string_view material);

// The textures' file names, in layer order from layer 1.
inline constexpr std::string_view kSurfaceFiles[] = {
    "surface_1_asphalt.png", "surface_2_pavement.png", "surface_3_grass.png", "surface_4_brick.png",
    "surface_5_plaster.png", "surface_6_glass.png",    "surface_7_roof.png",  "surface_8_stone.png",
    "surface_9_paint.png",   "surface_10_hedge.png",
};
inline constexpr int kSurfaceLayers = static_cast<int>(std::size(kSurfaceFiles));

}  // namespace rt::desktop
