// The 3D view's triangles for one frame, already in world space: every item's mesh moved by its
// model matrix and painted with its colour, in one vertex and one index array. Drawing is then one
// call for the opaque items and one for the see-through ones, whatever the mesh, which matters
// most on software OpenGL, where each draw and each instance has a fixed cost.
//
// An item keeps its vertices from frame to frame for as long as its mesh, its matrix and its
// colour stay exactly what they were, so a town standing still is moved and painted once; only
// what changed is done again (a car that drove, a post that blinked), and only that needs
// uploading. The indices, in this frame's order and for this frame's items only, are made anew
// every frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/sdl/mesh.h"
#include "platform/sdl/scene_view.h"

namespace rt::desktop {

struct BatchVertex {
  float x, y, z;
  float nx, ny, nz;  // world-space normal, unit length
  float r, g, b, a;
  float u, v;   // texture coordinates in world space, in tiles of the surface
  float layer;  // the surface texture, 0 for none
  float glow;   // 1 shines by itself
};

struct SceneBatch {
  // Every kept item's vertices, this frame's and those of items out of sight for now.
  std::vector<BatchVertex> vertices;
  // This frame's triangles, in the collector's order.
  std::vector<uint32_t> indices;
  size_t opaqueIndices = 0;  // the first indices; then the see-through ones, far to near
  // After those, the opaque items that cast shadows once more, for the sun's depth map: first
  // those standing still, then the last `movingShadowIndices` of them, those that moved lately.
  size_t drawnIndices = 0, shadowIndices = 0, movingShadowIndices = 0;
  // Which items stand still and cast, in any order: the same value for the same set of them.
  uint64_t standingCasters = 0;

  // What the last build() wrote into `vertices`, for the GPU's copy: sorted ranges of
  // [first, first + count); or everything, when `rewritten`.
  struct Range {
    size_t first, count;
  };
  std::vector<Range> written;
  bool rewritten = false;

  // Fills the batch from the collector's items, in its order, with the same mesh library every
  // time. A mirrored item's triangles are turned round, so every front face winds the same way on
  // screen.
  void build(const SceneCollector& scene, const MeshLibrary& meshes);

  // Items out of sight this many frames are forgotten, once their vertices are worth reclaiming.
  static constexpr uint64_t kForgetAfterFrames = 600;
  // An item unchanged for this many frames stands still (a parked car, a house); one changed
  // since is moving, and so is one new to the batch.
  static constexpr uint64_t kStillAfterFrames = 30;

 private:
  struct Kept {
    Mat4 model;
    Color color;
    Surface surface;
    size_t first = 0, count = 0;
    uint64_t seen = 0;     // the last frame that drew it
    uint64_t changed = 0;  // the last frame that painted it
  };
  // By renderer and mesh version, so that an item going back and forth between two levels of
  // detail keeps both. Since what is kept is compared in full every frame, a renderer destroyed
  // and another made at the same address can only ever reuse vertices that are right for it.
  struct Key {
    const Renderer* renderer;
    int mesh;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<const void*>()(k.renderer) ^
             (static_cast<size_t>(k.mesh) * 0x9e3779b97f4a7c15u);
    }
  };
  std::unordered_map<Key, Kept, KeyHash> kept_;
  size_t unused_ = 0;  // vertices of forgotten items, still taking room in `vertices`
  uint64_t frame_ = 0;
  std::vector<uint32_t> moving_;  // this frame's moving casters, before they join `indices`

  void forgetUnseen();
};

}  // namespace rt::desktop
