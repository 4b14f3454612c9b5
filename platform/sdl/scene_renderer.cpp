#include "platform/sdl/scene_renderer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/log.h"

namespace rt::desktop {

namespace {

// The batch is in world space already: the vertex shader projects and lights. Lighting at the
// corners is exact on flat faces, which most of the town is, and smooth enough on round ones; it
// leaves the fragment shader (the costly part on software OpenGL, run for every pixel) only the
// fog, and three values fewer to interpolate.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec3 vFromEye;
out vec4 vColor;
void main() {
  vFromEye = aPos - uEye;
  float diffuse = max(dot(aNormal, -uLightDir), 0.0);
  // More light from the sky than from the ground keeps unlit faces apart.
  float hemisphere = 0.8 + 0.2 * aNormal.y;
  vColor = vec4(aColor.rgb * (uAmbient * hemisphere + uLightColor * diffuse), aColor.a);
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Fog by distance from the eye, per pixel: the ground is two triangles that reach the horizon.
const char* kMeshFragment = R"(#version 330 core
in vec3 vFromEye;
in vec4 vColor;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
  float fog = 1.0 - exp(-dot(vFromEye, vFromEye) * (uFogDensity * uFogDensity));
  fragColor = vec4(mix(vColor.rgb, uFogColor, fog), vColor.a);
}
)";

// One triangle over the whole screen; the fragment turns its position into a view direction.
const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform vec3 uForward;
uniform vec3 uRight;  // scaled by the half-width of the view at distance 1
uniform vec3 uUp;     // scaled by the half-height
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(uForward + vNdc.x * uRight + vNdc.y * uUp);
  float up = clamp(dir.y, 0.0, 1.0);
  vec3 sky = mix(uHorizon, uTop, sqrt(up));
  // Below the horizon a slightly darker haze, in case the ground does not reach it.
  sky = mix(sky, uHorizon * 0.85, clamp(-dir.y * 4.0, 0.0, 1.0));
  fragColor = vec4(sky, 1.0);
}
)";

GLuint compile(GLenum kind, const char* source, const char* label) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::error(std::string("shader ") + label + " does not compile: " + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint link(const char* vs, const char* fs, const char* label) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, label), f = compile(GL_FRAGMENT_SHADER, fs, label);
  if (!v || !f) return 0;
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::error(std::string("shader ") + label + " does not link: " + log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

void setVec3(GLint at, Vec3 v) {
  glUniform3f(at, v.x, v.y, v.z);
}
void setRgb(GLint at, Color c) {
  glUniform3f(at, c.r, c.g, c.b);
}

}  // namespace

SceneRenderer::~SceneRenderer() {
  glDeleteVertexArrays(kRing, vao_);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(kRing, ibo_);
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  if (meshProgram_) glDeleteProgram(meshProgram_);
  if (skyProgram_) glDeleteProgram(skyProgram_);
}

bool SceneRenderer::init() {
  meshProgram_ = link(kMeshVertex, kMeshFragment, "mesh");
  skyProgram_ = link(kSkyVertex, kSkyFragment, "sky");
  if (!meshProgram_ || !skyProgram_) return false;
  auto at = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
  u_.viewProj = at(meshProgram_, "uViewProj");
  u_.eye = at(meshProgram_, "uEye");
  u_.lightDir = at(meshProgram_, "uLightDir");
  u_.lightColor = at(meshProgram_, "uLightColor");
  u_.ambient = at(meshProgram_, "uAmbient");
  u_.fogColor = at(meshProgram_, "uFogColor");
  u_.fogDensity = at(meshProgram_, "uFogDensity");
  u_.skyForward = at(skyProgram_, "uForward");
  u_.skyRight = at(skyProgram_, "uRight");
  u_.skyUp = at(skyProgram_, "uUp");
  u_.skyTop = at(skyProgram_, "uTop");
  u_.skyHorizon = at(skyProgram_, "uHorizon");
  glGenVertexArrays(1, &skyVao_);
  glGenVertexArrays(kRing, vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(kRing, ibo_);
  for (int i = 0; i < kRing; ++i) {
    glBindVertexArray(vao_[i]);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_[i]);
    const GLsizei stride = sizeof(BatchVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, r)));
  }
  glBindVertexArray(0);
  return true;
}

void SceneRenderer::upload() {
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const size_t vertexBytes = batch_.vertices.size() * sizeof(BatchVertex);
  if (batch_.rewritten || vertexBytes > vboBytes_) {
    if (vertexBytes > vboBytes_) {
      vboBytes_ = vertexBytes + vertexBytes / 2;
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes),
                    batch_.vertices.data());
  } else {
    for (const SceneBatch::Range& r : batch_.written)
      glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(r.first * sizeof(BatchVertex)),
                      static_cast<GLsizeiptr>(r.count * sizeof(BatchVertex)),
                      batch_.vertices.data() + r.first);
  }

  if (batch_.indices.empty()) return;
  ring_ = (ring_ + 1) % kRing;
  glBindVertexArray(vao_[ring_]);
  const size_t indexBytes = batch_.indices.size() * sizeof(uint32_t);
  if (indexBytes > iboBytes_[ring_]) {
    iboBytes_[ring_] = indexBytes + indexBytes / 2;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(iboBytes_[ring_]), nullptr,
                 GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes),
                  batch_.indices.data());
}

void SceneRenderer::render(const SceneCollector& scene, const MeshLibrary& meshes, int width,
                           int height) {
  drawCalls_ = 0;
  const ViewSetup& view = scene.view();
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(view.background.r, view.background.g, view.background.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!meshProgram_) return;
  batch_.build(scene, meshes);
  upload();  // even with nothing to draw: the kept vertices may have moved

  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The meshes wind clockwise as seen from the front (see mesh.h: the world is left-handed).
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  useMeshProgram(view);
  draw(0, batch_.opaqueIndices);
  // The sky after the opaque items, on what they left uncovered only: under software OpenGL each
  // pixel it does not shade is time saved. The see-through ones then blend over it.
  if (view.hasSky) drawSky(view);
  if (batch_.opaqueIndices < batch_.indices.size()) {
    useMeshProgram(view);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    draw(batch_.opaqueIndices, batch_.indices.size() - batch_.opaqueIndices);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glFrontFace(GL_CCW);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  // Software OpenGL rasterises on threads of its own once a flush hands them the work: let them
  // fill the 3D view while this thread builds the UI.
  glFlush();
  glBindVertexArray(0);
  glUseProgram(0);
}

void SceneRenderer::drawSky(const ViewSetup& view) {
  // At the far plane, where the depth buffer still holds what it was cleared to.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glUseProgram(skyProgram_);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  float aspect = viewport[3] > 0 ? static_cast<float>(viewport[2]) / viewport[3] : 1.0f;
  float halfH = std::tan(view.fieldOfView * kDegToRad * 0.5f);
  setVec3(u_.skyForward, view.rotation * Vec3::forward());
  setVec3(u_.skyRight, view.rotation * Vec3::right() * (halfH * aspect));
  setVec3(u_.skyUp, view.rotation * Vec3::up() * halfH);
  setRgb(u_.skyTop, view.skyTop);
  setRgb(u_.skyHorizon, view.skyHorizon);
  glBindVertexArray(skyVao_);
  glDisable(GL_CULL_FACE);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  ++drawCalls_;
}

void SceneRenderer::useMeshProgram(const ViewSetup& view) {
  glUseProgram(meshProgram_);
  glBindVertexArray(vao_[ring_]);
  glDepthFunc(GL_LESS);
  Mat4 vp = view.projection * view.view;
  glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, vp.m);
  setVec3(u_.eye, view.eye);
  setVec3(u_.lightDir, view.lightDirection);
  setRgb(u_.lightColor, view.lightColor);
  setRgb(u_.ambient, view.ambient);
  setRgb(u_.fogColor, view.hasSky ? view.skyHorizon : view.background);
  glUniform1f(u_.fogDensity, 1.5f / view.farClip);
}

void SceneRenderer::draw(size_t first, size_t count) {
  if (count == 0) return;
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(first * sizeof(uint32_t)));
  ++drawCalls_;
}

}  // namespace rt::desktop
