// What the 3D view shows this frame, read from the scene's components: the camera, the light, the
// sky and one item per drawn renderer. Pure data, so tests can check it without a GPU.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/math.h"
#include "platform/sdl/gfx_math.h"
#include "platform/sdl/mesh.h"
#include "platform/sdl/surfaces.h"

namespace rt {
class Engine;
class GameObject;
class Renderer;
}  // namespace rt

namespace rt::desktop {

struct DrawItem {
  int mesh = 0;  // MeshLibrary id
  Mat4 model;
  Mat3 normal;
  Color color;
  float viewDepth = 0;    // distance along the view direction, for sorting see-through items
  float radius = 0;       // of a sphere around it
  bool mirrored = false;  // a negative scale: its faces wind the other way round
  bool castsShadow = true;
  Surface surface;
  const Renderer* renderer = nullptr;
};

struct ViewSetup {
  bool fromScene = false;  // false: no live camera, a default view
  Vec3 eye;
  Quat rotation;
  float fieldOfView = 60, nearClip = 0.3f, farClip = 1000;
  Color background{0.5f, 0.7f, 0.9f, 1};
  bool hasSky = false;
  Color skyTop, skyHorizon;
  Vec3 lightDirection;  // the way the light travels, normalised
  Color lightColor;     // colour times intensity
  Color ambient;
  Mat4 view, projection;
};

// The world matrix of an object: its transform and all its parents'.
Mat4 worldMatrix(const GameObject& object);

class SceneCollector {
 public:
  explicit SceneCollector(MeshLibrary& meshes) : meshes_(meshes) {}

  // Reads the scene for a view of `width` x `height` pixels; `sky` is the app's sky.
  void collect(const Engine& engine, const std::shared_ptr<const Material>& sky, int width,
               int height);

  // Round shapes smaller than these on screen (in pixels across) are drawn coarse, tiny, or as
  // specks.
  static constexpr float kCoarseBelowPixels = 64, kTinyBelowPixels = 24, kSpeckBelowPixels = 8;

  // The camera sees no further than this over the ground, plus its own height (and the fog
  // closes in to match): the low quality's shorter view.
  void setDrawDistance(float metres) { drawDistance_ = metres; }

  const ViewSetup& view() const { return view_; }
  // Opaque items from near to far (by the far side of each: a wide ground comes after what stands
  // on it), then see-through ones (alpha below 1) from far to near.
  const std::vector<DrawItem>& items() const { return items_; }
  size_t opaqueCount() const { return opaque_; }
  // Renderers left out because they were outside the view.
  size_t culled() const { return culled_; }

 private:
  MeshLibrary& meshes_;
  ViewSetup view_;
  std::vector<DrawItem> items_;
  std::vector<DrawItem> clear_;
  size_t opaque_ = 0, culled_ = 0;
  float drawDistance_ = 1e9f;
  // Materials are few and kept for the whole run by the catalogue; looked up once each.
  std::unordered_map<const Material*, Surface> surfaces_;

  void chooseCamera(const Engine& engine, float aspect);
  void chooseLight(const Engine& engine);
};

}  // namespace rt::desktop
