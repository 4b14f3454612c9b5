// The 3D view's triangles for one frame, already in world space: every item's mesh moved by its
// model matrix and painted with its colour, appended into one vertex and index array. Drawing is
// then one call for the opaque items and one for the see-through ones, whatever the mesh, which
// matters most on software OpenGL, where each draw and each instance has a fixed cost.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sdl/mesh.h"
#include "platform/sdl/scene_view.h"

namespace rt::desktop {

struct BatchVertex {
  float x, y, z;
  float nx, ny, nz;  // world-space normal, unit length
  float r, g, b, a;
};

struct SceneBatch {
  std::vector<BatchVertex> vertices;
  std::vector<uint32_t> indices;
  size_t opaqueIndices = 0;  // the first indices; the rest are see-through, far to near

  // Fills the batch from the collector's items, in its order. A mirrored item's triangles are
  // turned round, so every front face winds the same way on screen.
  void build(const SceneCollector& scene, const MeshLibrary& meshes);
};

}  // namespace rt::desktop
