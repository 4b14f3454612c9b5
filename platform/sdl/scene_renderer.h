// Draws the 3D view with OpenGL 3.3: the frame's SceneBatch in two draw calls (opaque, then
// see-through), lit by one directional light and an ambient term and fading into the horizon
// colour with distance, and between the two the sky as a vertical gradient wherever no opaque
// item is.
#pragma once

#include "platform/sdl/gl.h"
#include "platform/sdl/scene_batch.h"
#include "platform/sdl/scene_view.h"

namespace rt::desktop {

class SceneRenderer {
 public:
  SceneRenderer() = default;
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Needs a current GL 3.3 context. False, with an error line, if a shader does not build.
  bool init();
  void render(const SceneCollector& scene, const MeshLibrary& meshes, int width, int height);

  // Of the last frame, for the benchmark.
  int drawCalls() const { return drawCalls_; }
  size_t triangles() const { return batch_.indices.size() / 3; }

 private:
  GLuint meshProgram_ = 0, skyProgram_ = 0;
  GLuint skyVao_ = 0;
  // The batch's vertices, kept as it keeps them: only what changed goes up each frame.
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
  struct Uniforms {
    GLint viewProj, eye, lightDir, lightColor, ambient, fogColor, fogDensity;
    GLint skyForward, skyRight, skyUp, skyTop, skyHorizon;
  } u_{};

  void upload();
  void useMeshProgram(const ViewSetup& view);
  void draw(size_t firstIndex, size_t count);
  void drawSky(const ViewSetup& view);
};

}  // namespace rt::desktop
