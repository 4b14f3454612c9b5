// Exact overlap tests for the shapes trigger volumes are made of, kept free of Bullet so that they
// can be checked on their own. "Overlap" is strict throughout: shapes that only touch (share a
// face, an edge or a point) do not overlap, so a car that stops exactly at a volume's face is
// outside it.
#pragma once

#include "platform/core/math.h"

namespace rt::phys {

// An oriented box: centre, three unit axes (the box's local X, Y, Z in world space) and the
// half-extents along them.
struct OrientedBox {
  Vec3 center;
  Vec3 axis[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
  Vec3 half;

  static OrientedBox from(Vec3 center, Quat rotation, Vec3 half);
};

bool boxesOverlap(const OrientedBox& a, const OrientedBox& b);

// The plane is the boundary of a solid half-space (everything on the side opposite to the normal),
// as a ground plane is: a box overlaps it as soon as any part of the box is below the surface.
// `normal` must be unit length.
bool boxBelowPlane(const OrientedBox& box, Vec3 planePoint, Vec3 normal);

}  // namespace rt::phys
