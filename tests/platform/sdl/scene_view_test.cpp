// What the 3D view draws, read from the scene every frame: shown objects with switched-on
// renderers, in their colours and materials of this frame, through the camera that wins.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/look.h"
#include "platform/sdl/scene_batch.h"
#include "platform/sdl/scene_view.h"

namespace rt::desktop {
namespace {

class SceneViewTest : public ::testing::Test {
 protected:
  Engine engine;
  MeshLibrary meshes{engine.assetDir()};
  SceneCollector view{meshes};

  void collect(std::shared_ptr<const Material> sky = nullptr) {
    view.collect(engine, sky, 1280, 720);
  }
  const DrawItem* drawn(const std::string& name) const {
    for (auto& it : view.items())
      if (it.renderer->gameObject().name() == name) return &it;
    return nullptr;
  }
  Renderer* renderer(const char* path) { return engine.find(path)->getComponent<Renderer>(); }
};

constexpr const char* kCamera =
    R"({"name": "Camera", "position": [0, 2, -10], "scripts": [{"class": "Camera"}]})";

TEST_F(SceneViewTest, DrawsLiveObjectsWithSwitchedOnRenderersOnly) {
  ASSERT_TRUE(engine.loadSceneText(std::string(R"({"objects": [)") + kCamera + R"(,
    {"name": "Shown", "scripts": [{"class": "Renderer"}]},
    {"name": "Hidden", "active": false, "scripts": [{"class": "Renderer"}]},
    {"name": "Parent", "active": false, "children": [
      {"name": "Child of hidden", "scripts": [{"class": "Renderer"}]}]},
    {"name": "Switched off", "scripts": [{"class": "Renderer", "enabled": false}]},
    {"name": "Invisible", "scripts": [{"class": "Renderer", "color": [1, 1, 1, 0]}]}]})",
                                   "test"));
  collect();
  EXPECT_TRUE(drawn("Shown"));
  for (auto* n : {"Hidden", "Child of hidden", "Switched off", "Invisible"})
    EXPECT_FALSE(drawn(n)) << n;

  // A script showing and hiding things is seen on the next frame.
  engine.find("Parent")->setActive(true);
  renderer("Shown")->setEnabled(false);
  collect();
  EXPECT_TRUE(drawn("Child of hidden"));
  EXPECT_FALSE(drawn("Shown"));
}

TEST_F(SceneViewTest, ColourMaterialAndMeshAreReadEveryFrame) {
  ASSERT_TRUE(engine.loadSceneText(std::string(R"({"objects": [)") + kCamera + R"(,
    {"name": "Lamp", "scripts": [{"class": "Renderer", "material": "Default", "color": [1, 0, 0, 1]}]}]})",
                                   "test"));
  collect();
  ASSERT_TRUE(drawn("Lamp"));
  const Color grey = Assets::material("Default")->color;
  EXPECT_FLOAT_EQ(drawn("Lamp")->color.r, grey.r);
  EXPECT_FLOAT_EQ(drawn("Lamp")->color.g, 0);
  int boxMesh = drawn("Lamp")->mesh;

  // The traffic light turns green: a script swaps the colour, drops the material, changes shape.
  Renderer* r = renderer("Lamp");
  r->color = {0, 1, 0, 1};
  r->material = nullptr;
  r->mesh = "sphere";
  collect();
  EXPECT_EQ(drawn("Lamp")->color, (Color{0, 1, 0, 1}));
  EXPECT_NE(drawn("Lamp")->mesh, boxMesh);
}

TEST_F(SceneViewTest, TheLiveCameraWithTheHighestDepthDraws) {
  ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
    {"name": "Low", "position": [1, 0, 0], "scripts": [{"class": "Camera", "depth": 0}]},
    {"name": "High", "position": [2, 0, 0], "scripts": [{"class": "Camera", "depth": 5, "fieldOfView": 40}]},
    {"name": "Hidden", "active": false, "position": [3, 0, 0], "scripts": [{"class": "Camera", "depth": 9}]},
    {"name": "Off", "position": [4, 0, 0], "scripts": [{"class": "Camera", "depth": 7, "enabled": false}]}]})",
                                   "test"));
  collect();
  EXPECT_TRUE(view.view().fromScene);
  EXPECT_FLOAT_EQ(view.view().eye.x, 2);
  EXPECT_FLOAT_EQ(view.view().fieldOfView, 40);
  engine.find("High")->setActive(false);
  collect();
  EXPECT_FLOAT_EQ(view.view().eye.x, 1);
  engine.find("Low")->setActive(false);
  collect();
  EXPECT_FALSE(view.view().fromScene);  // a default view rather than nothing
}

TEST_F(SceneViewTest, ItemsSitWhereTheirTransformsPutThem) {
  ASSERT_TRUE(engine.loadSceneText(std::string(R"({"objects": [)") + kCamera + R"(,
    {"name": "Parent", "position": [3, 0, 4], "rotation": [0, 90, 0], "scale": [2, 2, 2], "children": [
      {"name": "Child", "position": [0, 0, 1], "scripts": [{"class": "Renderer", "size": [4, 1, 1]}]}]}]})",
                                   "test"));
  collect();
  const DrawItem* c = drawn("Child");
  ASSERT_TRUE(c);
  Vec3 expected = engine.find("Parent/Child")->transform().position();
  Vec3 got = c->model.transformPoint({});
  EXPECT_NEAR(got.x, expected.x, 1e-4f);
  EXPECT_NEAR(got.z, expected.z, 1e-4f);
  // The size stretches the mesh along the object's own X, which the parent turned onto world Z.
  EXPECT_NEAR(c->model.transformDirection({1, 0, 0}).length(), 8, 1e-4f);
  EXPECT_NEAR(std::fabs(c->model.transformDirection({1, 0, 0}).z), 8, 1e-4f);
  // A stretched box's top still faces up.
  Vec3 up = (c->normal * Vec3{0, 1, 0}).normalized();
  EXPECT_NEAR(up.y, 1, 1e-5f);
}

TEST_F(SceneViewTest, SeeThroughItemsComeAfterTheOpaqueOnesFarthestFirst) {
  ASSERT_TRUE(engine.loadSceneText(std::string(R"({"objects": [)") + kCamera + R"(,
    {"name": "Near", "position": [0, 0, 5], "scripts": [{"class": "Renderer", "color": [1, 1, 1, 0.5]}]},
    {"name": "Far", "position": [0, 0, 20], "scripts": [{"class": "Renderer", "color": [1, 1, 1, 0.5]}]},
    {"name": "Solid", "position": [0, 0, 30], "scripts": [{"class": "Renderer"}]},
    {"name": "Middle", "position": [0, 0, 10], "scripts": [{"class": "Renderer", "color": [1, 1, 1, 0.5]}]}]})",
                                   "test"));
  collect();
  ASSERT_EQ(view.items().size(), 4u);
  EXPECT_EQ(view.opaqueCount(), 1u);
  std::vector<std::string> order;
  for (auto& it : view.items()) order.push_back(it.renderer->gameObject().name());
  EXPECT_EQ(order, (std::vector<std::string>{"Solid", "Far", "Middle", "Near"}));
}

// Opaque items go near to far by their far sides: a wide ground whose middle is nearer than a
// house on it comes after the house, and after a post in front of the house.
TEST_F(SceneViewTest, OpaqueItemsGoNearToFarByTheirFarSides) {
  ASSERT_TRUE(engine.loadSceneText(std::string(R"({"objects": [)") + kCamera + R"(,
    {"name": "Ground", "position": [0, -1, 10], "scripts": [{"class": "Renderer", "mesh": "plane", "size": [200, 1, 200]}]},
    {"name": "House", "position": [0, 1, 30], "scripts": [{"class": "Renderer", "size": [6, 6, 6]}]},
    {"name": "Post", "position": [0, 0, 12], "scripts": [{"class": "Renderer"}]}]})",
                                   "test"));
  collect();
  std::vector<std::string> order;
  for (auto& it : view.items()) order.push_back(it.renderer->gameObject().name());
  EXPECT_EQ(order, (std::vector<std::string>{"Post", "House", "Ground"}));
}

TEST_F(SceneViewTest, WhatIsOutOfSightIsLeftOutAndWhatIsFarIsSimpler) {
  ASSERT_TRUE(engine.loadSceneText(std::string(R"({"objects": [)") + kCamera + R"(,
    {"name": "Behind", "position": [0, 2, -30], "scripts": [{"class": "Renderer", "mesh": "sphere"}]},
    {"name": "Near ball", "position": [0, 2, -7], "scripts": [{"class": "Renderer", "mesh": "sphere"}]},
    {"name": "Mid ball", "position": [0, 2, 20], "scripts": [{"class": "Renderer", "mesh": "sphere"}]},
    {"name": "Farther ball", "position": [0, 2, 60], "scripts": [{"class": "Renderer", "mesh": "sphere"}]},
    {"name": "Far ball", "position": [0, 2, 400], "scripts": [{"class": "Renderer", "mesh": "sphere"}]},
    {"name": "Far box", "position": [0, 2, 400], "scripts": [{"class": "Renderer", "mesh": "box"}]}]})",
                                   "test"));
  collect();
  EXPECT_FALSE(drawn("Behind"));
  EXPECT_EQ(view.culled(), 1u);
  ASSERT_TRUE(drawn("Near ball") && drawn("Mid ball") && drawn("Farther ball") &&
              drawn("Far ball") && drawn("Far box"));
  // A 1 m ball's bounding sphere, 1.7 m across, seen at 60 degrees on 720 rows: about 360 pixels
  // at 3 m, 36 at 30 m, 15 at 70 m, 2.6 at 410 m.
  int sphere = meshes.idOf("sphere"), box = meshes.idOf("box");
  EXPECT_EQ(drawn("Near ball")->mesh, sphere);
  EXPECT_EQ(drawn("Mid ball")->mesh, meshes.variant(sphere, Detail::Coarse));
  EXPECT_EQ(drawn("Farther ball")->mesh, meshes.variant(sphere, Detail::Tiny));
  EXPECT_EQ(drawn("Far ball")->mesh, meshes.variant(sphere, Detail::Speck));
  auto triangles = [&](Detail d) { return meshes.mesh(meshes.variant(sphere, d)).indices.size(); };
  EXPECT_LT(triangles(Detail::Speck), triangles(Detail::Tiny));
  EXPECT_LT(triangles(Detail::Tiny), triangles(Detail::Coarse));
  EXPECT_EQ(drawn("Far box")->mesh, box);  // nothing to simplify
}

// The low quality's shorter view counts from the ground under the camera: down a street the
// town stops at the draw distance, and a camera high above still sees all of it below.
TEST_F(SceneViewTest, TheShorterViewReachesOverTheGroundFromTheCamerasHeight) {
  ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
    {"name": "Camera", "scripts": [{"class": "Camera"}]},
    {"name": "Near house", "position": [0, 2, 200], "scripts": [{"class": "Renderer"}]},
    {"name": "Far house", "position": [0, 2, 300], "scripts": [{"class": "Renderer"}]}]})",
                                   "test"));
  view.setDrawDistance(220);
  const struct {
    Vec3 at, angles;
    float farClip;
    bool far;
  } cases[] = {{{0, 1.8f, 0}, {0, 0, 0}, 221.8f, false}, {{0, 260, 50}, {55, 0, 0}, 480, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("camera height " + std::to_string(c.at.y));
    GameObject* cam = engine.find("Camera");
    cam->transform().setPosition(c.at);
    cam->transform().setEulerAngles(c.angles);
    collect();
    EXPECT_NEAR(view.view().farClip, c.farClip, 0.01f);
    EXPECT_TRUE(drawn("Near house"));
    EXPECT_EQ(drawn("Far house") != nullptr, c.far);
  }
  // Without a shorter view the camera's own far plane holds.
  view.setDrawDistance(1e9f);
  collect();
  EXPECT_NEAR(view.view().farClip, Camera{}.farClip, 0.01f);
}

TEST_F(SceneViewTest, TheFirstLiveLightAndTheSkyLightTheView) {
  ASSERT_TRUE(engine.loadSceneText(std::string(R"({"objects": [)") + kCamera + R"(,
    {"name": "Off", "active": false, "scripts": [{"class": "Light", "color": [1, 0, 0, 1]}]},
    {"name": "Sun", "rotation": [90, 0, 0], "scripts": [{"class": "Light", "color": [1, 0.5, 0.5, 1], "intensity": 2}]}]})",
                                   "test"));
  auto sky = Assets::material("Sky_Day");
  ASSERT_TRUE(sky);
  collect(sky);
  const ViewSetup& v = view.view();
  EXPECT_NEAR(v.lightDirection.y, -1, 1e-5f);  // pitched 90 degrees: shining straight down
  EXPECT_FLOAT_EQ(v.lightColor.r, 2);
  EXPECT_FLOAT_EQ(v.lightColor.g, 1);
  EXPECT_TRUE(v.hasSky);
  EXPECT_EQ(v.skyTop, sky->color);
  EXPECT_EQ(v.skyHorizon, sky->color2);
  collect(nullptr);
  EXPECT_FALSE(view.view().hasSky);  // the camera's background instead
}

}  // namespace
}  // namespace rt::desktop

namespace rt::desktop {
namespace {

TEST_F(SceneViewTest, TheBatchHoldsEveryItemInWorldSpaceFacingOutwards) {
  ASSERT_TRUE(engine.loadSceneText(std::string(R"({"objects": [)") + kCamera + R"(,
    {"name": "Car", "position": [0, 0, 5], "scripts": [{"class": "Renderer", "mesh": "car", "size": [1.8, 1.2, 4], "color": [0, 0, 1, 1]}]},
    {"name": "Mirror", "position": [4, 0, 5], "scale": [-1, 1, 1], "scripts": [{"class": "Renderer", "size": [2, 2, 2]}]},
    {"name": "Ghost", "position": [0, 0, 9], "scripts": [{"class": "Renderer", "color": [1, 1, 1, 0.5]}]},
    {"name": "Paint", "position": [-4, 0, 5], "scripts": [{"class": "Renderer", "size": [2, 0.02, 2], "color": [0, 1, 0, 1], "castShadows": false}]}]})",
                                   "batch"));
  collect();
  SceneBatch batch;
  batch.build(view, meshes);
  const size_t carTriangles = meshes.mesh(drawn("Car")->mesh).indices.size() / 3;
  const size_t boxTriangles = meshes.mesh(meshes.idOf("box")).indices.size() / 3;
  ASSERT_EQ(batch.drawnIndices / 3, carTriangles + 3 * boxTriangles);
  EXPECT_EQ(batch.opaqueIndices, (carTriangles + 2 * boxTriangles) * 3);  // the ghost comes last
  // The sun's depth map gets the opaque items that cast shadows once more: not the ghost, not
  // the paint on the ground.
  ASSERT_EQ(batch.indices.size(), batch.drawnIndices + batch.shadowIndices);
  EXPECT_EQ(batch.shadowIndices, (carTriangles + boxTriangles) * 3);
  for (size_t i = batch.drawnIndices; i < batch.indices.size(); ++i) {
    const BatchVertex& v = batch.vertices[batch.indices[i]];
    EXPECT_FALSE(v.g == 1 && v.r == 0) << "the paint casts a shadow";
    EXPECT_EQ(v.a, 1) << "the ghost casts a shadow";
  }

  size_t inward = 0, blue = 0, notBlue = 0;
  for (size_t i = 0; i < batch.drawnIndices; i += 3) {
    const BatchVertex &a = batch.vertices[batch.indices[i]],
                      &b = batch.vertices[batch.indices[i + 1]],
                      &c = batch.vertices[batch.indices[i + 2]];
    Vec3 pa{a.x, a.y, a.z}, pb{b.x, b.y, b.z}, pc{c.x, c.y, c.z};
    if (dot(cross(pb - pa, pc - pa), Vec3{a.nx, a.ny, a.nz}) <= 0) ++inward;
  }
  EXPECT_EQ(inward, 0u);  // the mirrored box included
  for (size_t v = 0; v < meshes.mesh(drawn("Car")->mesh).vertices.size(); ++v) {
    const BatchVertex& x = batch.vertices[v];
    (x.b == 1 && x.r == 0 && x.g == 0 ? blue : notBlue)++;
  }
  EXPECT_GT(blue, 0u);     // the bodywork takes the car's colour
  EXPECT_GT(notBlue, 0u);  // the glass and the tyres keep theirs
  EXPECT_FLOAT_EQ(batch.vertices[batch.indices[batch.drawnIndices - 1]].a, 0.5f);
}

// Textures are laid in world space, so they keep their scale on boxes of any size: flat on the
// ground and the roofs, upright on walls (a façade's floor height, 3.2 m, a tile), with the
// texture and the glow that the material names.
TEST_F(SceneViewTest, SurfacesAreLaidInWorldSpaceByMaterial) {
  ASSERT_TRUE(engine.loadSceneText(std::string(R"({"objects": [)") + kCamera + R"(,
    {"name": "House", "position": [10, 3.2, 5], "scripts": [{"class": "Renderer", "size": [6.4, 6.4, 6.4], "material": "TownBrick"}]},
    {"name": "Road", "position": [0, 0, 20], "scripts": [{"class": "Renderer", "size": [4, 0.04, 16], "material": "TownAsphalt"}]},
    {"name": "Lamp", "position": [-2, 1, 5], "scripts": [{"class": "Renderer", "material": "Glow"}]},
    {"name": "Plain", "position": [2, 1, 5], "scripts": [{"class": "Renderer", "material": "Default"}]}]})",
                                   "surfaces"));
  collect();
  SceneBatch batch;
  batch.build(view, meshes);
  struct Case {
    const char* name;
    float layer, metres, glow;
  };
  const Case cases[] = {
      {"House", 4, 3.2f, 0}, {"Road", 1, 8, 0}, {"Lamp", 0, 0, 1}, {"Plain", 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DrawItem* item = drawn(c.name);
    ASSERT_NE(item, nullptr);
    size_t at = 0;
    for (const DrawItem& it : view.items()) {
      if (&it == item) break;
      at += meshes.mesh(it.mesh).indices.size();
    }
    size_t checked = 0;
    for (size_t i = at; i < at + meshes.mesh(item->mesh).indices.size(); ++i) {
      const BatchVertex& v = batch.vertices[batch.indices[i]];
      EXPECT_EQ(v.layer, c.layer);
      EXPECT_EQ(v.glow, c.glow);
      if (c.layer == 0) continue;
      const bool flat = std::fabs(v.ny) > 0.6f;
      const bool alongX = std::fabs(v.nz) > std::fabs(v.nx);
      const float u = flat || alongX ? v.x : v.z, w = flat ? v.z : -v.y;
      EXPECT_NEAR(v.u, u / c.metres, 1e-4f);
      EXPECT_NEAR(v.v, w / c.metres, 1e-4f);
      ++checked;
    }
    if (c.layer) {
      EXPECT_GT(checked, 0u);
    }
  }
  // The house's front wall spans two tiles across and two floors up: one window a floor a tile.
  float uMin = 1e9f, uMax = -1e9f, vMin = 1e9f, vMax = -1e9f;
  for (const BatchVertex& v : batch.vertices)
    if (v.layer == 4 && v.nz < -0.9f) {
      uMin = std::min(uMin, v.u), uMax = std::max(uMax, v.u);
      vMin = std::min(vMin, v.v), vMax = std::max(vMax, v.v);
    }
  EXPECT_NEAR(uMax - uMin, 2, 1e-4f);
  EXPECT_NEAR(vMax - vMin, 2, 1e-4f);
}

}  // namespace
}  // namespace rt::desktop

namespace rt::desktop {
namespace {

// Where an item's triangles point in the batch: the lowest and one past the highest vertex.
struct Span {
  size_t first = SIZE_MAX, end = 0;
  bool overlaps(const SceneBatch::Range& r) const {
    return r.first < end && first < r.first + r.count;
  }
};

class SceneBatchTest : public SceneViewTest {
 protected:
  SceneBatch batch;

  void frame() {
    collect();
    batch.build(view, meshes);
  }
  Span span(const std::string& name) const {
    Span s;
    size_t at = 0;
    for (const DrawItem& it : view.items()) {
      const size_t count = meshes.mesh(it.mesh).indices.size();
      if (it.renderer->gameObject().name() == name)
        for (size_t i = at; i < at + count; ++i) {
          s.first = std::min<size_t>(s.first, batch.indices[i]);
          s.end = std::max<size_t>(s.end, batch.indices[i] + 1);
        }
      at += count;
    }
    return s;
  }
  bool written(const Span& s) const {
    for (const SceneBatch::Range& r : batch.written)
      if (s.overlaps(r)) return true;
    return false;
  }
};

TEST_F(SceneBatchTest, WhatChangedIsDoneAgainOnTheNextFrameAndTheRestIsKept) {
  ASSERT_TRUE(engine.loadSceneText(std::string(R"({"objects": [)") + kCamera + R"(,
    {"name": "Still", "position": [-3, 0, 5], "scripts": [{"class": "Renderer", "color": [1, 0, 0, 1]}]},
    {"name": "Post", "position": [0, 0, 5], "scripts": [{"class": "Renderer", "color": [1, 1, 1, 1]}]},
    {"name": "Car", "position": [3, 0, 5], "scripts": [{"class": "Renderer", "color": [0, 0, 1, 1]}]}]})",
                                   "batch"));
  frame();
  EXPECT_TRUE(batch.rewritten);  // everything goes up the first time
  const std::vector<uint32_t> first = batch.indices;
  frame();
  EXPECT_FALSE(batch.rewritten);
  EXPECT_TRUE(batch.written.empty());
  EXPECT_EQ(batch.indices, first);

  // A script blinks the post and drives the car: both show on the next frame, and only they are
  // painted and uploaded again.
  renderer("Post")->color = {0, 1, 0, 1};
  engine.find("Car")->transform().setPosition({3, 0, 9});
  frame();
  ASSERT_FALSE(batch.rewritten);
  const Span still = span("Still"), post = span("Post"), car = span("Car");
  EXPECT_TRUE(written(post));
  EXPECT_TRUE(written(car));
  EXPECT_FALSE(written(still));
  for (size_t v = post.first; v < post.end; ++v) {
    EXPECT_EQ(batch.vertices[v].r, 0);
    EXPECT_EQ(batch.vertices[v].g, 1);
  }
  for (size_t v = car.first; v < car.end; ++v) EXPECT_NEAR(batch.vertices[v].z, 9, 0.51f);
  for (size_t v = still.first; v < still.end; ++v) EXPECT_EQ(batch.vertices[v].r, 1);

  // Hidden, it is not drawn; shown again, it is drawn as it was, without being painted again.
  const size_t boxIndices = meshes.mesh(meshes.idOf("box")).indices.size();
  engine.find("Still")->setActive(false);
  frame();
  EXPECT_EQ(batch.drawnIndices, 2 * boxIndices);
  engine.find("Still")->setActive(true);
  frame();
  EXPECT_EQ(batch.drawnIndices, 3 * boxIndices);
  EXPECT_TRUE(batch.written.empty());
  EXPECT_EQ(span("Still").first, still.first);

  // Turning see-through moves it behind the opaque ones, in its new colour.
  renderer("Car")->color = {0, 0, 1, 0.5f};
  frame();
  EXPECT_EQ(batch.opaqueIndices, 2 * boxIndices);
  EXPECT_FLOAT_EQ(batch.vertices[batch.indices[batch.drawnIndices - 1]].a, 0.5f);
}

TEST_F(SceneBatchTest, ThingsLongOutOfSightGiveTheirRoomBack) {
  std::string balls;
  // Close enough to be drawn in full, 187 vertices each.
  for (int i = 0; i < 400; ++i)
    balls += std::string(i ? ", " : "") + R"({"name": "Ball", "position": [)" +
             std::to_string(i % 20 * 0.5 - 5) + ", " + std::to_string(i / 20 * 0.5 - 3) +
             R"(, 0], "scripts": [{"class": "Renderer", "mesh": "sphere"}]})";
  ASSERT_TRUE(engine.loadSceneText(std::string(R"({"objects": [)") + kCamera + R"(,
    {"name": "Stay", "position": [0, 2, 4], "scripts": [{"class": "Renderer", "color": [1, 0, 0, 1]}]},
    {"name": "Balls", "children": [)" + balls +
                                       "]}]}",
                                   "batch"));
  frame();
  const size_t all = batch.vertices.size();
  ASSERT_GT(all, 65536u);  // enough to be worth taking back
  engine.find("Balls")->setActive(false);
  bool rewritten = false;
  for (uint64_t i = 0; i < SceneBatch::kForgetAfterFrames + 120 && !rewritten; ++i) {
    frame();
    rewritten = batch.rewritten;
  }
  ASSERT_TRUE(rewritten);
  EXPECT_EQ(batch.vertices.size(), meshes.mesh(meshes.idOf("box")).vertices.size());
  // What stayed in sight moved down with its triangles.
  for (uint32_t i : batch.indices) {
    ASSERT_LT(i, batch.vertices.size());
    EXPECT_NEAR(batch.vertices[i].z, 4, 0.51f);
    EXPECT_EQ(batch.vertices[i].g, 0);
  }
  // The balls come back when shown again.
  engine.find("Balls")->setActive(true);
  frame();
  EXPECT_EQ(batch.vertices.size(), all);
  EXPECT_NEAR(batch.vertices[span("Ball").first].z, 0, 0.51f);
}

}  // namespace
}  // namespace rt::desktop
