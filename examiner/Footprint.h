// Ground geometry for the examiner: what a volume or an obstacle covers on the road, seen from
// above, and the line the car means to drive. Everything here lies in the x-z plane; heights are
// ignored, since the rule volumes stand on the road and reach well above a car.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace rt {
class GameObject;
class BoxCollider;
}  // namespace rt

namespace exam {

// The same point or direction on the ground (y = 0).
inline rt::Vec3 flat(rt::Vec3 v) {
  return {v.x, 0, v.z};
}

// A part of a line, as distances or parameters from its start.
struct Span {
  float from = 0, to = 0;
};

// A rectangle on the ground: a box collider seen from above.
struct Footprint {
  rt::Vec3 center;                          // on the ground
  rt::Vec3 axisA{1, 0, 0}, axisB{0, 0, 1};  // unit and horizontal: the box's own x and z
  float halfA = 0.5f, halfB = 0.5f;         // metres

  bool contains(rt::Vec3 p, float grow = 0) const;
  // Where the segment a→b runs through the rectangle grown by `grow` on every side, as
  // parameters from 0 (at a) to 1 (at b); nothing when it misses.
  std::optional<Span> clip(rt::Vec3 a, rt::Vec3 b, float grow = 0) const;
  bool overlaps(const Footprint& other) const;
  // Half the width of the rectangle's shadow on a horizontal unit direction.
  float extentAlong(rt::Vec3 dir) const;
  rt::Vec3 longAxis() const { return halfA >= halfB ? axisA : axisB; }
  float longHalf() const { return halfA >= halfB ? halfA : halfB; }
  float shortHalf() const { return halfA >= halfB ? halfB : halfA; }
};

// The footprint of an object's box collider (its own, or the first one below it); a 1 m square
// at the object when it has none.
Footprint footprintOf(const rt::GameObject& object);

// footprintOf, kept for the objects asked about again and again (the volumes and obstacles on
// the route, every step): worked out again only once the object's box, the transform it hangs on
// or one above it, or any object's parent or components changed. The same answer, to the bit.
class FootprintCache {
 public:
  const Footprint& of(const rt::GameObject& object);

 private:
  struct Entry {
    rt::Handle<rt::GameObject> object;  // empty once it is gone, whose address may come again
    const rt::BoxCollider* box = nullptr;
    uint64_t components = 0, hierarchy = 0, moved = 0;
    rt::Vec3 center, size;
    Footprint footprint;
  };
  std::unordered_map<const rt::GameObject*, Entry> entries_;
};

// A line on the ground from the car onwards, measured in metres along it.
struct Path {
  std::vector<rt::Vec3> points;

  float length() const;
  rt::Vec3 at(float s) const;
  // Distance along the path to point i.
  float distanceTo(size_t i) const;
  // The first stretch of the path inside the footprint grown by `grow`.
  std::optional<Span> crossing(const Footprint& area, float grow = 0) const;
};

}  // namespace exam
