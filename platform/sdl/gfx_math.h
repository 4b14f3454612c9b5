// Matrices for drawing: column-major, as OpenGL reads them. The game's world is left-handed
// (+X right, +Y up, +Z forward), and so is the view space built here: the camera looks along +Z.
#pragma once

#include "platform/core/math.h"

namespace rt::desktop {

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  static Mat4 identity() { return {}; }
  static Mat4 translation(Vec3 t);
  static Mat4 scaling(Vec3 s);
  static Mat4 rotation(Quat q);
  // Position, rotation and scale, applied scale first.
  static Mat4 trs(Vec3 t, Quat r, Vec3 s);
  // Vertical field of view in degrees; maps view-space z in [near, far] to clip depth -1..1.
  static Mat4 perspective(float fovDegrees, float aspect, float nearClip, float farClip);

  Mat4 operator*(const Mat4& o) const;
  Vec3 transformPoint(Vec3 p) const;
  Vec3 transformDirection(Vec3 d) const;
};

// The upper 3x3 block, for normals.
struct Mat3 {
  float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // column-major
  float at(int row, int col) const { return m[col * 3 + row]; }
  // Inverse transpose of a model matrix's 3x3 block: turns normals correctly under any scale.
  // A degenerate (flattened) block gives the identity rather than infinities.
  static Mat3 normalMatrix(const Mat4& model);
  Vec3 operator*(Vec3 v) const;
};

// The inverse of a rigid transform (rotation and translation only): the view matrix of a camera.
Mat4 rigidInverse(Vec3 position, Quat rotation);

}  // namespace rt::desktop
