#include "platform/sdl/surfaces.h"

#include <array>

namespace rt::desktop {

namespace {

enum Layer {
  kAsphalt = 1,
  kPavement,
  kGrass,
  kBrick,
  kPlaster,
  kGlass,
  kRoof,
  kStone,
  kPaint,
  kHedge
};

struct Named {
  std::string_view material;
  Surface surface;
};

// Façades tile once a floor (3.2 m, the storey height the town is built with), so their windows
// line up with the floors.
constexpr std::array kSurfaces{
    Named{"TownAsphalt", {kAsphalt, 8, 0}},    Named{"TownLotAsphalt", {kAsphalt, 6, 0}},
    Named{"TownPavement", {kPavement, 2, 0}},  Named{"TownKerb", {kStone, 1, 0}},
    Named{"TownStone", {kStone, 2, 0}},        Named{"TownGrass", {kGrass, 6, 0}},
    Named{"TownHedge", {kHedge, 1.5f, 0}},     Named{"TownPaintWhite", {kPaint, 3, 0}},
    Named{"TownPaintYellow", {kPaint, 3, 0}},  Named{"TownBrick", {kBrick, 3.2f, 0}},
    Named{"TownPlaster", {kPlaster, 3.2f, 0}}, Named{"TownGlass", {kGlass, 3.2f, 0}},
    Named{"TownRoof", {kRoof, 3, 0}},          Named{"Glow", {0, 1, 1}},
};

}  // namespace

Surface surfaceOf(std::string_view material) {
  for (const Named& n : kSurfaces)
    if (n.material == material) return n.surface;
  return {};
}

}  // namespace rt::desktop
