/*
 * Builds the column-major matrices that place, project and light what is drawn. The builders start
 * from the identity that a new matrix holds and overwrite only the elements they need. A matrix
 * multiplies the vector on its right, so in a product the right-hand matrix acts first.
 */
#include "platform/sdl/gfx_math.h"

#include <cmath>

namespace rt::desktop {

Mat4 Mat4::translation(Vec3 t) {
  Mat4 r;
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

Mat4 Mat4::scaling(Vec3 s) {
  Mat4 r;
  r.at(0, 0) = s.x;
  r.at(1, 1) = s.y;
  r.at(2, 2) = s.z;
  return r;
}

Mat4 Mat4::rotation(Quat q) {
  Mat4 r;
  // Columns are the rotated basis vectors.
  Vec3 cols[3] = {q * Vec3::right(), q * Vec3::up(), q * Vec3::forward()};
  for (int c = 0; c < 3; ++c) {
    r.at(0, c) = cols[c].x;
    r.at(1, c) = cols[c].y;
    r.at(2, c) = cols[c].z;
  }
  return r;
}

// Equals translation(t) * rotation(q) * scaling(s) without the two products: scaling on the right
// only multiplies each rotation column by its axis's factor.
Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
  Mat4 r = rotation(q);
  for (int c = 0; c < 3; ++c) {
    float k = c == 0 ? s.x : (c == 1 ? s.y : s.z);
    for (int row = 0; row < 3; ++row) r.at(row, c) *= k;
  }
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

// The bottom row makes w equal to view-space z, so the divide by w shrinks what is far ahead. With
// n = 1 and f = 3 the depth row is 2z - 3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3 = 1. The
// planes must differ and aspect must not be zero.
Mat4 Mat4::perspective(float fovDegrees, float aspect, float n, float f) {
  Mat4 r;
  float fy = 1.0f / std::tan(fovDegrees * kDegToRad * 0.5f);
  r.at(0, 0) = fy / aspect;
  r.at(1, 1) = fy;
  r.at(2, 2) = (f + n) / (f - n);
  r.at(2, 3) = -2.0f * f * n / (f - n);
  r.at(3, 2) = 1.0f;
  r.at(3, 3) = 0.0f;
  return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
      r.at(row, c) = s;
    }
  return r;
}

// Leaves out the bottom row and the divide by w, so it suits affine matrices, not perspective
// ones.
Vec3 Mat4::transformPoint(Vec3 p) const {
  return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
          at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
          at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Vec3 Mat4::transformDirection(Vec3 d) const {
  return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z,
          at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
          at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
}

Mat3 Mat3::normalMatrix(const Mat4& a) {
  // Cofactor matrix of the 3x3 block: the inverse transpose up to the determinant's factor, which
  // the shader's normalisation removes anyway (only its sign matters).
  auto e = [&](int r, int c) { return a.at(r, c); };
  float c00 = e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1);
  float c01 = e(1, 2) * e(2, 0) - e(1, 0) * e(2, 2);
  float c02 = e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0);
  float c10 = e(0, 2) * e(2, 1) - e(0, 1) * e(2, 2);
  float c11 = e(0, 0) * e(2, 2) - e(0, 2) * e(2, 0);
  float c12 = e(0, 1) * e(2, 0) - e(0, 0) * e(2, 1);
  float c20 = e(0, 1) * e(1, 2) - e(0, 2) * e(1, 1);
  float c21 = e(0, 2) * e(1, 0) - e(0, 0) * e(1, 2);
  float c22 = e(0, 0) * e(1, 1) - e(0, 1) * e(1, 0);
  float det = e(0, 0) * c00 + e(0, 1) * c01 + e(0, 2) * c02;
  Mat3 r;
  // Written as a negated test so that a NaN determinant also returns the identity.
  if (!(std::fabs(det) > 1e-20f)) return r;
  // A mirroring matrix has a negative determinant. Scale (-1, 1, 1) gives cofactors (1, -1, -1) on
  // the diagonal, and the sign turns them into the right (-1, 1, 1).
  float s = det > 0 ? 1.0f : -1.0f;
  float cof[3][3] = {{c00, c01, c02}, {c10, c11, c12}, {c20, c21, c22}};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) r.m[col * 3 + row] = cof[row][col] * s;
  return r;
}

Vec3 Mat3::operator*(Vec3 v) const {
  return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
          at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
          at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Mat4 rigidInverse(Vec3 position, Quat rotation) {
  Quat inv = rotation.inverse();
  Mat4 r = Mat4::rotation(inv);
  // Undoing p -> R * p + position gives inv * p - inv * position, so the negated position must be
  // turned too.
  Vec3 t = inv * (-position);
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

}  // namespace rt::desktop
