#include "platform/sdl/scene_renderer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/log.h"

namespace rt::desktop {

namespace {

// The batch is in world space already: the vertex shader only projects.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
void main() {
  vWorld = aPos;
  vNormal = aNormal;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uEye;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, -uLightDir), 0.0);
  // More light from the sky than from the ground keeps unlit faces apart.
  float hemisphere = 0.8 + 0.2 * n.y;
  vec3 lit = vColor.rgb * (uAmbient * hemisphere + uLightColor * diffuse);
  float d = length(vWorld - uEye) * uFogDensity;
  float fog = 1.0 - exp(-d * d);
  fragColor = vec4(mix(lit, uFogColor, fog), vColor.a);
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
  glDeleteBuffers(kRing, vbo_);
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
  glGenBuffers(kRing, vbo_);
  glGenBuffers(kRing, ibo_);
  for (int i = 0; i < kRing; ++i) {
    glBindVertexArray(vao_[i]);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_[i]);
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
  ring_ = (ring_ + 1) % kRing;
  glBindVertexArray(vao_[ring_]);
  auto fill = [](GLenum target, size_t bytes, size_t& capacity, const void* data) {
    if (bytes > capacity) {
      capacity = bytes + bytes / 2;
      glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
  };
  glBindBuffer(GL_ARRAY_BUFFER, vbo_[ring_]);
  fill(GL_ARRAY_BUFFER, batch_.vertices.size() * sizeof(BatchVertex), vboBytes_[ring_],
       batch_.vertices.data());
  fill(GL_ELEMENT_ARRAY_BUFFER, batch_.indices.size() * sizeof(uint32_t), iboBytes_[ring_],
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
  if (view.hasSky) drawSky(view);
  batch_.build(scene, meshes);
  if (!batch_.indices.empty()) {
    upload();
    drawBatch(view);
  }
  glBindVertexArray(0);
  glUseProgram(0);
}

void SceneRenderer::drawSky(const ViewSetup& view) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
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
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++drawCalls_;
}

void SceneRenderer::drawBatch(const ViewSetup& view) {
  glUseProgram(meshProgram_);
  Mat4 vp = view.projection * view.view;
  glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, vp.m);
  setVec3(u_.eye, view.eye);
  setVec3(u_.lightDir, view.lightDirection);
  setRgb(u_.lightColor, view.lightColor);
  setRgb(u_.ambient, view.ambient);
  setRgb(u_.fogColor, view.hasSky ? view.skyHorizon : view.background);
  glUniform1f(u_.fogDensity, 1.5f / view.farClip);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The meshes wind clockwise as seen from the front (see mesh.h: the world is left-handed).
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  auto draw = [&](size_t first, size_t count) {
    if (count == 0) return;
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(first * sizeof(uint32_t)));
    ++drawCalls_;
  };
  draw(0, batch_.opaqueIndices);
  if (batch_.opaqueIndices < batch_.indices.size()) {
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
}

}  // namespace rt::desktop
