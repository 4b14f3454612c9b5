#include "platform/sdl/scene_view.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/look.h"
#include "platform/core/reflect.h"

namespace rt::desktop {

namespace {

// Looking at the origin from behind and above, the way the scenes put their cameras.
constexpr Vec3 kDefaultEye{0, 6, -12};
constexpr Vec3 kDefaultCameraAngles{20, 0, 0};
// A morning sun from behind the left shoulder.
constexpr Vec3 kDefaultSunAngles{50, -30, 0};

struct Plane {
  Vec3 n;
  float d;
};

// The six planes of the view volume, from the combined matrix (Gribb and Hartmann's method).
void frustumPlanes(const Mat4& vp, Plane out[6]) {
  auto row = [&](int r) {
    return std::array<float, 4>{vp.at(r, 0), vp.at(r, 1), vp.at(r, 2), vp.at(r, 3)};
  };
  auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  const std::array<float, 4> sides[6] = {
      {r3[0] + r0[0], r3[1] + r0[1], r3[2] + r0[2], r3[3] + r0[3]},
      {r3[0] - r0[0], r3[1] - r0[1], r3[2] - r0[2], r3[3] - r0[3]},
      {r3[0] + r1[0], r3[1] + r1[1], r3[2] + r1[2], r3[3] + r1[3]},
      {r3[0] - r1[0], r3[1] - r1[1], r3[2] - r1[2], r3[3] - r1[3]},
      {r3[0] + r2[0], r3[1] + r2[1], r3[2] + r2[2], r3[3] + r2[3]},
      {r3[0] - r2[0], r3[1] - r2[1], r3[2] - r2[2], r3[3] - r2[3]},
  };
  for (int i = 0; i < 6; ++i) {
    Vec3 n{sides[i][0], sides[i][1], sides[i][2]};
    float len = n.length();
    out[i] = len > 0 ? Plane{n / len, sides[i][3] / len} : Plane{{0, 0, 0}, 1};
  }
}

// dynamic_cast<const T*>, without its cost where the component's registered class answers: the
// view asks every component of every object each frame, and most are not what it looks for.
template <class T>
const T* as(const Component& c) {
  const TypeInfo& type = c.type();
  if (&type == &typeOf<T>()) return static_cast<const T*>(&c);
  if (type.registered && !type.isA(typeOf<T>())) return nullptr;
  return dynamic_cast<const T*>(&c);
}

}  // namespace

Mat4 worldMatrix(const GameObject& o) {
  const Transform& t = o.transform();
  Mat4 local = Mat4::trs(t.localPosition(), t.localRotation(), t.localScale());
  return o.parent() ? worldMatrix(*o.parent()) * local : local;
}

void SceneCollector::chooseCamera(const Engine& engine, float aspect) {
  const Camera* best = nullptr;
  for (auto& o : engine.objects()) {
    if (!o->live()) continue;
    for (auto& c : o->components()) {
      auto* cam = as<Camera>(*c);
      if (cam && cam->enabled() && (!best || cam->depth > best->depth)) best = cam;
    }
  }
  ViewSetup& v = view_;
  v.fromScene = best != nullptr;
  if (best) {
    v.eye = best->transform().position();
    v.rotation = best->transform().rotation();
    v.fieldOfView = clampf(best->fieldOfView, 1.0f, 179.0f);
    v.nearClip = std::max(best->nearClip, 0.01f);
    v.farClip = best->farClip;
    v.background = best->background;
  } else {
    v.eye = kDefaultEye;
    v.rotation = Quat::euler(kDefaultCameraAngles);
    v.fieldOfView = 60;
    v.nearClip = 0.3f;
    v.farClip = 1000.0f;
    v.background = Camera{}.background;
  }
  // The shorter view reaches that far over the ground, from the camera's height: one looking
  // down from high above still sees the town below it.
  const float reach = drawDistance_ + std::max(v.eye.y, 0.0f);
  v.farClip = std::max(std::min(v.farClip, reach), v.nearClip + 0.01f);
  v.view = rigidInverse(v.eye, v.rotation);
  v.projection =
      Mat4::perspective(v.fieldOfView, aspect > 0 ? aspect : 1.0f, v.nearClip, v.farClip);
}

void SceneCollector::chooseLight(const Engine& engine) {
  const Light* light = nullptr;
  for (auto& o : engine.objects()) {
    if (!o->live()) continue;
    const Light* l = nullptr;
    for (auto& c : o->components())
      if ((l = as<Light>(*c))) break;
    if (l && l->enabled()) {
      light = l;
      break;
    }
  }
  Light fallback;
  const Light& l = light ? *light : fallback;
  Quat r = light ? light->transform().rotation() : Quat::euler(kDefaultSunAngles);
  view_.lightDirection = (r * Vec3::forward()).normalized();
  float k = std::max(l.intensity, 0.0f);
  view_.lightColor = {l.color.r * k, l.color.g * k, l.color.b * k, 1};
  view_.ambient = l.ambient;
}

void SceneCollector::collect(const Engine& engine, const std::shared_ptr<const Material>& sky,
                             int width, int height) {
  const float aspect = width > 0 && height > 0 ? static_cast<float>(width) / height : 1.0f;
  chooseCamera(engine, aspect);
  // Pixels across per unit of size at distance 1.
  const float pixelsPerUnit = view_.projection.at(1, 1) * static_cast<float>(height) * 0.5f;
  chooseLight(engine);
  view_.hasSky = sky != nullptr;
  if (sky) {
    view_.skyTop = sky->color;
    view_.skyHorizon = sky->color2;
  }

  Plane planes[6];
  frustumPlanes(view_.projection * view_.view, planes);
  const Vec3 viewDir = view_.rotation * Vec3::forward();

  items_.clear();
  clear_.clear();
  culled_ = 0;
  for (auto& o : engine.objects()) {
    if (!o->live()) continue;
    for (auto& c : o->components()) {
      auto* r = as<Renderer>(*c);
      if (!r || !r->enabled()) continue;
      Color color = r->finalColor();
      if (color.a <= 0.0f) continue;
      DrawItem item;
      item.renderer = r;
      item.model = worldMatrix(*o) * Mat4::scaling(r->size);
      // Bounding sphere of the unit cube after the model matrix.
      Vec3 centre = item.model.transformPoint({});
      Vec3 ax = item.model.transformDirection({1, 0, 0});
      Vec3 ay = item.model.transformDirection({0, 1, 0});
      Vec3 az = item.model.transformDirection({0, 0, 1});
      float radius = 0.5f * std::sqrt(dot(ax, ax) + dot(ay, ay) + dot(az, az));
      bool outside = false;
      for (auto& p : planes)
        if (dot(p.n, centre) + p.d < -radius) {
          outside = true;
          break;
        }
      if (outside) {
        ++culled_;
        continue;
      }
      item.mesh = meshes_.idOf(r->mesh);
      item.normal = Mat3::normalMatrix(item.model);
      item.mirrored = dot(cross(ax, ay), az) < 0;
      item.color = color;
      item.castsShadow = r->castShadows;
      if (r->material) {
        auto [at, added] = surfaces_.try_emplace(r->material.get());
        if (added) at->second = surfaceOf(r->material->name);
        item.surface = at->second;
      }
      item.viewDepth = dot(centre - view_.eye, viewDir);
      item.radius = radius;
      float across = 2 * radius * pixelsPerUnit / std::max(item.viewDepth, view_.nearClip);
      if (across < kSpeckBelowPixels)
        item.mesh = meshes_.variant(item.mesh, Detail::Speck);
      else if (across < kTinyBelowPixels)
        item.mesh = meshes_.variant(item.mesh, Detail::Tiny);
      else if (across < kCoarseBelowPixels)
        item.mesh = meshes_.variant(item.mesh, Detail::Coarse);
      (color.a < 1.0f ? clear_ : items_).push_back(item);
    }
  }
  // Opaque items near to far, so that hidden surfaces fail the depth test before they are shaded;
  // by the far side of each, so that the ground and the long roads, whose middles may be nearer
  // than the houses on them, are shaded only where nothing stands. See-through ones far to near,
  // so that blending layers them the right way round.
  std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.viewDepth + a.radius < b.viewDepth + b.radius;
  });
  std::stable_sort(clear_.begin(), clear_.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.viewDepth > b.viewDepth; });
  opaque_ = items_.size();
  items_.insert(items_.end(), clear_.begin(), clear_.end());
}

}  // namespace rt::desktop
