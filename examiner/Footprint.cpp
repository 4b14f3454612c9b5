/*
 * Works out what boxes cover on the ground and where a driven line runs through them. A Footprint
 * is taken from an object's box collider, and FootprintCache keeps it until something it depends
 * on changes. Path measures in metres along its points; its crossing() clips one segment after
 * another against a footprint and turns the resulting fractions into distances.
 */
#include "examiner/Footprint.h"

#include <algorithm>
#include <cmath>

#include "platform/bodies/bodies.h"
#include "platform/core/game_object.h"

namespace exam {

namespace {

rt::Vec3 horizontalUnit(rt::Vec3 v, rt::Vec3 fallback) {
  rt::Vec3 f = flat(v);
  // A direction pointing almost straight up or down has no usable heading once flattened, so the
  // fallback keeps the axis a unit vector.
  return f.length() > 1e-4f ? f.normalized() : fallback;
}

}  // namespace

bool Footprint::contains(rt::Vec3 p, float grow) const {
  // The offset is measured along the rectangle's own axes, so its rotation needs no further
  // handling; points on the edge count as inside.
  rt::Vec3 d = flat(p) - flat(center);
  return std::fabs(rt::dot(d, axisA)) <= halfA + grow &&
         std::fabs(rt::dot(d, axisB)) <= halfB + grow;
}

std::optional<Span> Footprint::clip(rt::Vec3 a, rt::Vec3 b, float grow) const {
  // Liang-Barsky in the rectangle's own axes.
  rt::Vec3 o = flat(a) - flat(center);
  rt::Vec3 d = flat(b) - flat(a);
  float t0 = 0, t1 = 1;
  const rt::Vec3 axes[2] = {axisA, axisB};
  const float halves[2] = {halfA + grow, halfB + grow};
  for (int k = 0; k < 2; ++k) {
    float p = rt::dot(o, axes[k]);
    float q = rt::dot(d, axes[k]);
    // The segment runs parallel to this pair of sides, or has no length: it is either outside them
    // throughout or not limited by them. A segment of no length inside the rectangle therefore
    // gives 0 to 1.
    if (std::fabs(q) < 1e-9f) {
      if (std::fabs(p) > halves[k]) return std::nullopt;
      continue;
    }
    // With a half size of 2 and a segment going from -4 to 6 along this axis, p is -4 and q is 10,
    // so it is inside from 0.2 to 0.6.
    float ta = (-halves[k] - p) / q;
    float tb = (halves[k] - p) / q;
    // A segment running against the axis meets the far side first.
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return std::nullopt;
  }
  return Span{t0, t1};
}

float Footprint::extentAlong(rt::Vec3 dir) const {
  rt::Vec3 u = flat(dir).normalized();
  // At 45 degrees to a rectangle with half sizes 1 and 2 this gives 0.707 x 1 + 0.707 x 2, about
  // 2.12.
  return std::fabs(rt::dot(u, axisA)) * halfA + std::fabs(rt::dot(u, axisB)) * halfB;
}

bool Footprint::overlaps(const Footprint& other) const {
  // Separating axes: the two rectangles' own axes.
  rt::Vec3 d = flat(other.center) - flat(center);
  const rt::Vec3 axes[4] = {axisA, axisB, other.axisA, other.axisB};
  // One axis on which the shadows are apart proves a gap; rectangles that just touch count as
  // overlapping.
  for (const rt::Vec3& axis : axes)
    if (std::fabs(rt::dot(d, axis)) > extentAlong(axis) + other.extentAlong(axis)) return false;
  return true;
}

namespace {

const rt::BoxCollider* boxOf(const rt::GameObject& object) {
  const rt::BoxCollider* box = object.getComponent<rt::BoxCollider>();
  return box ? box : object.getComponentInChildren<rt::BoxCollider>(true);
}

Footprint footprintFrom(const rt::GameObject& object, const rt::BoxCollider* box) {
  Footprint f;
  const rt::Transform& t = object.transform();
  if (!box) {
    f.center = flat(t.position());
    return f;
  }
  const rt::Transform& bt = box->gameObject().transform();
  rt::Vec3 s = bt.lossyScale();
  f.center = flat(bt.transformPoint(box->center));
  f.axisA = horizontalUnit(bt.right(), {1, 0, 0});
  f.axisB = horizontalUnit(bt.forward(), {0, 0, 1});
  // A mirrored object has a negative scale, hence the absolute value: size 2 at scale -1.5 gives a
  // half size of 1.5.
  f.halfA = std::fabs(box->size.x * s.x) / 2;
  f.halfB = std::fabs(box->size.z * s.z) / 2;
  return f;
}

}  // namespace

Footprint footprintOf(const rt::GameObject& object) {
  return footprintFrom(object, boxOf(object));
}

const Footprint& FootprintCache::of(const rt::GameObject& object) {
  // A new entry starts with an empty handle and so counts as unknown. References into the map stay
  // valid when later objects are added.
  Entry& e = entries_[&object];
  const uint64_t components = rt::GameObject::componentsVersion();
  const uint64_t hierarchy = rt::GameObject::hierarchyVersion();
  // Which box, if any: the same while no object anywhere changed its components or parents.
  bool known = e.object.get() == &object && e.components == components && e.hierarchy == hierarchy;
  // The stored box pointer may be used only after this check, since a change of components or
  // parents can mean that the box is gone.
  if (!known) {
    e.object = const_cast<rt::GameObject*>(&object);
    e.box = boxOf(object);
    e.components = components;
    e.hierarchy = hierarchy;
  }
  const rt::GameObject& holder = e.box ? e.box->gameObject() : object;
  const uint64_t moved = holder.transform().version();
  // Centre and size belong to the box, not to its transform, so they are compared separately from
  // the transform's version.
  if (known && moved == e.moved && (!e.box || (e.box->center == e.center && e.box->size == e.size)))
    return e.footprint;
  e.moved = moved;
  if (e.box) {
    e.center = e.box->center;
    e.size = e.box->size;
  }
  e.footprint = footprintFrom(object, e.box);
  return e.footprint;
}

float Path::length() const {
  return points.empty() ? 0 : distanceTo(points.size() - 1);
}

float Path::distanceTo(size_t i) const {
  float s = 0;
  // An index past the end gives the full length.
  for (size_t k = 1; k <= i && k < points.size(); ++k) s += rt::distance(points[k - 1], points[k]);
  return s;
}

rt::Vec3 Path::at(float s) const {
  if (points.empty()) return {};
  for (size_t k = 1; k < points.size(); ++k) {
    float seg = rt::distance(points[k - 1], points[k]);
    // A segment of almost no length returns its end point, which avoids dividing by zero.
    if (s <= seg) return seg > 1e-6f ? rt::lerp(points[k - 1], points[k], s / seg) : points[k];
    // With segments of 3 m and 4 m, s = 5 leaves 2 here and ends halfway along the second;
    // anything past the end gives the last point.
    s -= seg;
  }
  return points.back();
}

std::optional<Span> Path::crossing(const Footprint& area, float grow) const {
  // The distance at which the current segment starts: one that starts at 10 m, is 5 m long and is
  // clipped from 0.2 to 0.6 gives 11 to 13 m.
  float s = 0;
  std::optional<Span> found;
  for (size_t k = 1; k < points.size(); ++k) {
    float seg = rt::distance(points[k - 1], points[k]);
    if (auto c = area.clip(points[k - 1], points[k], grow)) {
      if (!found)
        found = Span{s + c->from * seg, s + c->to * seg};
      else if (found->to >= s - 1e-3f)
        found->to = s + c->to * seg;  // the same crossing, going on into the next segment
      else
        break;
    } else if (found) {
      // The first segment that misses after a hit ends the stretch, so a later return into the
      // area is not merged in.
      break;
    }
    s += seg;
  }
  return found;
}

}  // namespace exam
