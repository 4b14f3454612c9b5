// Draws the 3D view with OpenGL 3.3: the frame's SceneBatch in two draw calls (opaque, then
// see-through), lit by the sun (with its shadows, from a depth map drawn from the sun) and by a
// sky-and-ground ambient, with the town's surface textures, fading into the horizon colour with
// distance; between the two the sky (a gradient, the sun and clouds) wherever no opaque item is.
// The view is drawn off screen, at a fraction of the window's size that the quality sets, and at
// the end of the frame stretched over the window; at high quality an edge-smoothing pass goes
// over it first.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/sdl/gl.h"
#include "platform/sdl/scene_batch.h"
#include "platform/sdl/scene_view.h"

namespace rt::desktop {

// What a quality level buys. The game's levels run 0 to 5; the menu's low, medium and high
// choices set 1, 3 and 5.
struct RenderQuality {
  int shadowMapSize = 0;  // 0: no shadows
  float shadowReach = 0;  // metres around the view's focus that the shadow map covers
  bool smoothEdges = false;
  bool clouds = false;        // without, the sky is its bare gradient and the sun
  bool surfaceDetail = true;  // the surfaces' textures (brick, glass, asphalt, grass)
  float drawDistance = 1e9f;  // metres
  // The 3D view is drawn at this fraction of the window's width and height and then stretched
  // over it: software OpenGL's time goes with the pixels it shades, and the UI over it stays
  // sharp.
  float renderScale = 1;

  static RenderQuality forLevel(int level);
  // The size in pixels the 3D view is drawn at in a window of `width` x `height`.
  void viewSize(int width, int height, int& viewW, int& viewH) const;
  bool operator==(const RenderQuality&) const = default;
};

class SceneRenderer {
 public:
  SceneRenderer() = default;
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Needs a current GL 3.3 context. False, with an error line, if a shader does not build. The
  // surface textures and clouds are read from `assetDir`/textures; a missing one leaves its
  // surfaces plain, with an error line.
  bool init(const std::filesystem::path& assetDir);
  void setQuality(const RenderQuality& q);
  const RenderQuality& quality() const { return quality_; }
  // The next frame draws its shadow maps afresh, what stands still too: a picture to be taken,
  // or a frame drawn after frames that were not.
  void redrawShadows() { shadowValid_ = false; }
  // The frame's triangles from the collector, on the CPU alone (no OpenGL).
  void prepare(const SceneCollector& scene, const MeshLibrary& meshes);
  // Draws the view off screen, with the triangles of the last prepare(); `width` x `height` is
  // the window's size.
  void render(const SceneCollector& scene, int width, int height);
  // The view onto the window (through the edge pass, where the quality has one): before anything
  // is drawn over it (the UI) and after whatever the CPU can do while the view is drawn.
  void finish();

  // Of the last frame, for the benchmark.
  int drawCalls() const { return drawCalls_; }
  size_t triangles() const { return batch_.drawnIndices / 3; }
  bool shadowsRedrawn() const { return shadowsRedrawn_; }

 private:
  // The town's shader without shadows and with them.
  struct MeshProgram {
    GLuint program = 0;
    GLint viewProj = -1, lightDir = -1, lightColor = -1, ambient = -1, ground = -1;
    GLint fogColor = -1, fogDensity = -1, clip = -1, shadowMatrix = -1, shadowBias = -1;
  } mesh_[3];  // without shadows, with them, and without the surfaces' textures
  GLuint skyProgram_ = 0, depthProgram_ = 0, smoothProgram_ = 0, stretchProgram_ = 0;
  GLuint skyVao_ = 0;
  GLuint vbo_ = 0;
  size_t vboBytes_ = 0;
  // A ring of index buffers, so that writing this frame's never waits for a frame still being
  // drawn.
  static constexpr int kRing = 3;
  GLuint vao_[kRing] = {}, ibo_[kRing] = {};
  size_t iboBytes_[kRing] = {};
  int ring_ = 0;
  SceneBatch batch_;
  int drawCalls_ = 0;
  GLuint surfaces_ = 0, clouds_ = 0;
  // The sun's depth map, and the view drawn off screen for the edge pass.
  // [0] holds what stands still; [1], while things move, that and them.
  GLuint shadowFbo_[2] = {}, shadowMap_[2] = {};
  int shadowSize_ = 0, liveMap_ = 0;
  Mat4 shadowViewProj_;
  bool shadowValid_ = false, shadowsRedrawn_ = false;
  uint64_t standingKey_ = 0;
  size_t standingCount_ = 0;
  GLuint sceneFbo_ = 0, sceneColour_ = 0, sceneDepth_ = 0;
  int sceneW_ = 0, sceneH_ = 0;
  // The view after the edge pass, at the view's size.
  GLuint edgeFbo_ = 0, edgeColour_ = 0;
  int edgeW_ = 0, edgeH_ = 0;
  bool finishPending_ = false;
  int windowW_ = 0, windowH_ = 0;
  RenderQuality quality_ = RenderQuality::forLevel(5);
  struct Uniforms {
    GLint skyForward, skyRight, skyUp, skyTop, skyHorizon, skySun, skySunColor, skyClouds,
        skyCloudsOn;
    GLint depthViewProj;
    GLint smoothImage, stretchImage;
  } u_{};

  void upload();
  void useMeshProgram(const ViewSetup& view);
  void draw(size_t firstIndex, size_t count);
  void drawSky(const ViewSetup& view);
  void drawShadows(const ViewSetup& view);
  void loadTextures(const std::filesystem::path& dir);
  bool sceneTarget(int width, int height);
  bool edgeTarget();
  // The view as it is onto the window, or after the edge pass.
  void present(GLuint image);
};

}  // namespace rt::desktop
