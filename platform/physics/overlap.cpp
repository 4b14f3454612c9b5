#include "platform/physics/overlap.h"

#include <cmath>

namespace rt::phys {

namespace {
float component(Vec3 v, int i) {
  return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}
}  // namespace

OrientedBox OrientedBox::from(Vec3 center, Quat rotation, Vec3 half) {
  OrientedBox b;
  b.center = center;
  b.axis[0] = rotation * Vec3::right();
  b.axis[1] = rotation * Vec3::up();
  b.axis[2] = rotation * Vec3::forward();
  b.half = half;
  return b;
}

// Separating-axis test over the 15 candidate axes (3 face normals of each box, 9 edge crossings).
bool boxesOverlap(const OrientedBox& a, const OrientedBox& b) {
  float r[3][3];
  float absR[3][3];
  // Edge-crossing axes degenerate to zero length when two edges are parallel; padding their
  // projections keeps those near-zero axes from reporting a false separation. The face axes stay
  // unpadded so that exactly touching faces still read as apart.
  constexpr float kPad = 1e-6f;
  float absRPad[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = dot(a.axis[i], b.axis[j]);
      absR[i][j] = std::fabs(r[i][j]);
      absRPad[i][j] = absR[i][j] + kPad;
    }
  }
  const Vec3 d = b.center - a.center;
  const float t[3] = {dot(d, a.axis[0]), dot(d, a.axis[1]), dot(d, a.axis[2])};
  const float ha[3] = {a.half.x, a.half.y, a.half.z};
  const float hb[3] = {b.half.x, b.half.y, b.half.z};

  for (int i = 0; i < 3; ++i) {
    float rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
    if (std::fabs(t[i]) >= ha[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
    float proj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(proj) >= ra + hb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3;
    const int i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3;
      const int j2 = (j + 2) % 3;
      float ra = ha[i1] * absRPad[i2][j] + ha[i2] * absRPad[i1][j];
      float rb = hb[j1] * absRPad[i][j2] + hb[j2] * absRPad[i][j1];
      float proj = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(proj) >= ra + rb) return false;
    }
  }
  return true;
}

bool boxBelowPlane(const OrientedBox& box, Vec3 planePoint, Vec3 normal) {
  float reach = 0;
  for (int i = 0; i < 3; ++i) {
    reach += component(box.half, i) * std::fabs(dot(box.axis[i], normal));
  }
  return dot(box.center - planePoint, normal) - reach < 0;
}

}  // namespace rt::phys
