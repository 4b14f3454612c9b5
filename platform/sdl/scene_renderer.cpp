#include "platform/sdl/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <stb_image.h>

#include "platform/core/log.h"

namespace rt::desktop {

namespace {

// The batch is in world space already: the vertex shader projects and lights. Lighting at the
// corners is exact on flat faces, which most of the town is, and smooth enough on round ones; it
// leaves the fragment shader (the costly part on software OpenGL, run for every pixel) the
// texture, the one shadow lookup and the fog.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aSurface;  // u, v, layer, glow
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uShadowBias;  // metres: a texel and a half of the map
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uGround;
out vec4 vBase;   // the colour under the sky's light alone
out vec3 vSun;    // what the sun adds where it reaches
out vec3 vUv;
#ifdef SHADOWS
out vec3 vShadow;
#endif
void main() {
  float diffuse = max(dot(aNormal, -uLightDir), 0.0);
  // Light from the sky above, less bounced up from the ground: unlit faces stay apart.
  vec3 ambient = mix(uGround, uAmbient, 0.5 + 0.5 * aNormal.y);
  float glow = aSurface.w;
  vBase = vec4(aColor.rgb * mix(ambient, vec3(1.0), glow), aColor.a);
  vec3 sun = uLightColor * diffuse * (1.0 - glow);
  vUv = aSurface.xyz;
#ifdef SHADOWS
  // Pushed off the surface along its normal, so that a face does not shadow itself.
  vShadow = (uShadowMatrix * vec4(aPos + aNormal * uShadowBias, 1.0)).xyz;
#else
  vBase.rgb += aColor.rgb * sun;
  sun = vec3(0.0);
#endif
  vSun = aColor.rgb * sun;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// A texture's colour is a detail around mid grey that scales the lit colour; where its alpha is
// 0 it is a colour of its own, unlit (a window's glass, which shows the sky more than the sun).
// Fog by the distance along the view, from the depth buffer's value: no more to interpolate.
const char* kMeshFragment = R"(
in vec4 vBase;
in vec3 vSun;
in vec3 vUv;
#ifdef SHADOWS
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
#endif
uniform sampler2DArray uSurfaces;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec2 uClip;  // near, far
out vec4 fragColor;
void main() {
#ifdef SHADOWS
  // Faces turned from the sun have nothing to look up.
  vec3 c = vBase.rgb;
#ifdef NO_BORDER
  // Outside the map nothing is in shadow.
  bool inMap = all(greaterThanEqual(vShadow.xy, vec2(0.0))) && all(lessThanEqual(vShadow.xy, vec2(1.0)));
  if (vSun.r + vSun.g + vSun.b > 0.002) c += vSun * (inMap ? texture(uShadowMap, vShadow) : 1.0);
#else
  if (vSun.r + vSun.g + vSun.b > 0.002) c += vSun * texture(uShadowMap, vShadow);
#endif
#else
  vec3 c = vBase.rgb;
#endif
#ifndef PLAIN
  if (vUv.z > 0.5) {
    vec4 t = texture(uSurfaces, vec3(vUv.xy, vUv.z - 1.0));
    c = mix(t.rgb, c * t.rgb * 2.0, t.a);
  }
#endif
  float z = gl_FragCoord.z * 2.0 - 1.0;
  float d = 2.0 * uClip.x * uClip.y / (uClip.y + uClip.x - z * (uClip.y - uClip.x));
  float fog = 1.0 - exp(-d * d * (uFogDensity * uFogDensity));
  fragColor = vec4(mix(c, uFogColor, fog), vBase.a);
}
)";

// The sun's depth map: positions only.
const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * vec4(aPos, 1.0); }
)";
const char* kDepthFragment = R"(
void main() {}
)";

// One triangle over the whole screen; the fragment turns its position into a view direction.
const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The gradient, a sun with its halo, and clouds on a flat layer high above, thinning out towards
// the horizon where the fog takes over.
const char* kSkyFragment = R"(
in vec2 vNdc;
uniform vec3 uForward;
uniform vec3 uRight;  // scaled by the half-width of the view at distance 1
uniform vec3 uUp;     // scaled by the half-height
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uSun;    // towards the sun
uniform vec3 uSunColor;
uniform sampler2D uClouds;
uniform int uCloudsOn;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(uForward + vNdc.x * uRight + vNdc.y * uUp);
  float up = clamp(dir.y, 0.0, 1.0);
  vec3 sky = mix(uHorizon, uTop, sqrt(up));
  float toSun = max(dot(dir, uSun), 0.0);
  // The halo's 12th power and the disc's 900th by squaring: each pow() would be a logarithm and
  // an exponential, for every sky pixel.
  float s4 = toSun * toSun;
  s4 *= s4;
  float s8 = s4 * s4, s128 = s8 * s8;
  s128 *= s128;
  s128 *= s128;
  s128 *= s128;
  float s256 = s128 * s128, s512 = s256 * s256;
  sky += uSunColor * (s8 * s4 * 0.25 + s512 * s256 * s128 * s4 * 2.0);
  if (uCloudsOn != 0 && dir.y > 0.02) {
    vec2 at = dir.xz / (dir.y + 0.08) * 0.18;
    float cloud = texture(uClouds, at).a * smoothstep(0.02, 0.25, dir.y);
    vec3 lit = mix(vec3(0.92), vec3(1.0, 0.98, 0.94), toSun);
    sky = mix(sky, lit, cloud * 0.85);
  }
  // Below the horizon a slightly darker haze, in case the ground does not reach it.
  sky = mix(sky, uHorizon * 0.85, clamp(-dir.y * 4.0, 0.0, 1.0));
  fragColor = vec4(sky, 1.0);
}
)";

// The passes over a whole target (the edge pass, the stretch): two triangles, corners (0 1 2) and
// (0 2 3) counter-clockwise from the bottom left, which software OpenGL fills on its fast path for
// rectangles where the shader allows it.
const char* kRectVertex = R"(
out vec2 vUv;
void main() {
  int c = gl_VertexID < 3 ? gl_VertexID : (gl_VertexID == 3 ? 0 : gl_VertexID - 2);
  vec2 p = vec2(c == 1 || c == 2 ? 1.0 : -1.0, c >= 2 ? 1.0 : -1.0);
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";
// Edge smoothing in one pass over the finished view, at the view's own size: where the
// brightness steps sharply across the pixel's four neighbours, the pixel is blended towards their
// mean; flat areas are copied as they are. Five plain lookups, no filtering: each filtered lookup
// costs software OpenGL about as much as four of them.
const char* kSmoothFragment = R"(
uniform sampler2D uImage;
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy), last = textureSize(uImage, 0) - 1;
  ivec2 hi = min(p + 1, last), lo = max(p - 1, ivec2(0));  // the edges' pixels repeat outwards
  vec3 m = texelFetch(uImage, p, 0).rgb;
  vec3 n = texelFetch(uImage, ivec2(p.x, hi.y), 0).rgb;
  vec3 s = texelFetch(uImage, ivec2(p.x, lo.y), 0).rgb;
  vec3 e = texelFetch(uImage, ivec2(hi.x, p.y), 0).rgb;
  vec3 w = texelFetch(uImage, ivec2(lo.x, p.y), 0).rgb;
  float ln = luma(n), ls = luma(s), le = luma(e), lw = luma(w);
  float edge = abs(ln - ls) + abs(le - lw) + abs(ln + ls + le + lw - 4.0 * luma(m)) * 0.5;
  float k = clamp((edge - 0.04) * 6.0, 0.0, 0.6);
  fragColor = vec4(mix(m, (n + s + e + w) * 0.25, k), 1.0);
}
)";

// The view stretched over the window as it is: nothing but the lookup, which software OpenGL
// does on its fast path. The view's alpha is 1 all over (see render()); a swizzle here would
// also keep the fast path, but it swaps red and blue there.
const char* kStretchFragment = R"(
in vec2 vUv;
uniform sampler2D uImage;
out vec4 fragColor;
void main() { fragColor = texture(uImage, vUv); }
)";

GLuint compile(GLenum kind, const char* source, const char* label, const char* defines) {
  GLuint s = glCreateShader(kind);
  const char* parts[3] = {kShaderPrologue, defines, source};
  glShaderSource(s, 3, parts, nullptr);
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

GLuint link(const char* vs, const char* fs, const char* label, const char* defines = "") {
  GLuint v = compile(GL_VERTEX_SHADER, vs, label, defines),
         f = compile(GL_FRAGMENT_SHADER, fs, label, defines);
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

RenderQuality RenderQuality::forLevel(int level) {
  RenderQuality q;
  if (level <= 1) {
    q.drawDistance = 160;  // the fog closes in to hide where the town stops
    q.surfaceDetail = false;
    q.renderScale = 0.5f;
  } else if (level <= 3) {
    q.clouds = true;
    q.shadowMapSize = 512;
    q.shadowReach = 40;
    q.drawDistance = 450;
    q.renderScale = 0.7f;
  } else {
    q.clouds = true;
    q.shadowMapSize = 1024;
    q.shadowReach = 60;
    q.smoothEdges = true;
    // The edge pass costs software OpenGL about a sixth of the frame; the view's size leaves
    // room for it, and the smoothed edges hide how few pixels it has.
    q.renderScale = 0.7f;
  }
  return q;
}

void RenderQuality::viewSize(int width, int height, int& viewW, int& viewH) const {
  const float scale = std::clamp(renderScale, 0.25f, 1.0f);
  viewW = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
  viewH = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
}

SceneRenderer::~SceneRenderer() {
  glDeleteVertexArrays(kRing, vao_);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(kRing, ibo_);
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  for (GLuint p : {mesh_[0].program, mesh_[1].program, mesh_[2].program, skyProgram_, depthProgram_,
                   smoothProgram_, stretchProgram_})
    if (p) glDeleteProgram(p);
  for (GLuint t : {surfaces_, clouds_, shadowMap_[0], shadowMap_[1], sceneColour_, edgeColour_})
    if (t) glDeleteTextures(1, &t);
  if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
  for (GLuint f : {shadowFbo_[0], shadowFbo_[1], sceneFbo_, edgeFbo_})
    if (f) glDeleteFramebuffers(1, &f);
}

bool SceneRenderer::init(const std::filesystem::path& assetDir) {
  const char* variants[3][2] = {
      {"mesh", ""}, {"mesh with shadows", "#define SHADOWS\n"}, {"plain mesh", "#define PLAIN\n"}};
  for (int kind = 0; kind < 3; ++kind) {
    MeshProgram& m = mesh_[kind];
    m.program = link(kMeshVertex, kMeshFragment, variants[kind][0], variants[kind][1]);
    if (!m.program) return false;
    auto at = [&](const char* n) { return glGetUniformLocation(m.program, n); };
    m.viewProj = at("uViewProj");
    m.lightDir = at("uLightDir");
    m.lightColor = at("uLightColor");
    m.ambient = at("uAmbient");
    m.ground = at("uGround");
    m.fogColor = at("uFogColor");
    m.fogDensity = at("uFogDensity");
    m.clip = at("uClip");
    m.shadowMatrix = at("uShadowMatrix");
    m.shadowBias = at("uShadowBias");
    glUseProgram(m.program);
    glUniform1i(at("uSurfaces"), 1);
    glUniform1i(at("uShadowMap"), 2);
  }
  skyProgram_ = link(kSkyVertex, kSkyFragment, "sky");
  depthProgram_ = link(kDepthVertex, kDepthFragment, "shadow");
  smoothProgram_ = link(kRectVertex, kSmoothFragment, "edges");
  stretchProgram_ = link(kRectVertex, kStretchFragment, "stretch");
  if (!skyProgram_ || !depthProgram_ || !smoothProgram_ || !stretchProgram_) return false;
  auto at = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
  u_.skyForward = at(skyProgram_, "uForward");
  u_.skyRight = at(skyProgram_, "uRight");
  u_.skyUp = at(skyProgram_, "uUp");
  u_.skyTop = at(skyProgram_, "uTop");
  u_.skyHorizon = at(skyProgram_, "uHorizon");
  u_.skySun = at(skyProgram_, "uSun");
  u_.skySunColor = at(skyProgram_, "uSunColor");
  u_.skyClouds = at(skyProgram_, "uClouds");
  u_.skyCloudsOn = at(skyProgram_, "uCloudsOn");
  u_.depthViewProj = at(depthProgram_, "uViewProj");
  u_.smoothImage = at(smoothProgram_, "uImage");
  u_.stretchImage = at(stretchProgram_, "uImage");
  glGenVertexArrays(1, &skyVao_);
  glGenVertexArrays(kRing, vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(kRing, ibo_);
  for (int i = 0; i < kRing; ++i) {
    glBindVertexArray(vao_[i]);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_[i]);
    const GLsizei stride = sizeof(BatchVertex);
    auto attribute = [&](GLuint index, int n, size_t offset) {
      glEnableVertexAttribArray(index);
      glVertexAttribPointer(index, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    };
    attribute(0, 3, offsetof(BatchVertex, x));
    attribute(1, 3, offsetof(BatchVertex, nx));
    attribute(2, 4, offsetof(BatchVertex, r));
    attribute(3, 4, offsetof(BatchVertex, u));
  }
  glBindVertexArray(0);
  loadTextures(assetDir / "textures");
  glUseProgram(skyProgram_);
  glUniform1i(u_.skyClouds, 3);
  glUseProgram(smoothProgram_);
  glUniform1i(u_.smoothImage, 0);
  glUseProgram(stretchProgram_);
  glUniform1i(u_.stretchImage, 0);
  glUseProgram(0);
  return true;
}

namespace {

// An RGBA picture of exactly `size` x `size`, or empty with an error line.
std::vector<uint8_t> readSquare(const std::filesystem::path& file, int size) {
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  if (!px || w != size || h != size) {
    Log::error("texture " + file.string() + ": " +
               (px ? "is not " + std::to_string(size) + " pixels square"
                   : std::string(stbi_failure_reason() ? stbi_failure_reason() : "unreadable")));
    if (px) stbi_image_free(px);
    return {};
  }
  std::vector<uint8_t> out(px, px + static_cast<size_t>(size) * size * 4);
  stbi_image_free(px);
  return out;
}

constexpr int kSurfaceSize = 128;

// Of the opaque items' triangles, how many go to the rasteriser at once (see render()).
constexpr size_t kIndicesPerPart = 3 * 3000;

}  // namespace

void SceneRenderer::loadTextures(const std::filesystem::path& dir) {
  // Layers nobody could read stay mid grey: plain colour.
  std::vector<uint8_t> all(static_cast<size_t>(kSurfaceSize) * kSurfaceSize * 4 * kSurfaceLayers,
                           128);
  const size_t layerBytes = static_cast<size_t>(kSurfaceSize) * kSurfaceSize * 4;
  for (int i = 0; i < kSurfaceLayers; ++i) {
    std::vector<uint8_t> px = readSquare(dir / std::string(kSurfaceFiles[i]), kSurfaceSize);
    if (!px.empty()) std::copy(px.begin(), px.end(), all.begin() + i * layerBytes);
  }
  glGenTextures(1, &surfaces_);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D_ARRAY, surfaces_);
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, kSurfaceSize, kSurfaceSize, kSurfaceLayers, 0,
               GL_RGBA, GL_UNSIGNED_BYTE, all.data());
  glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
  // The nearest mip level, filtered within it: most of the look of trilinear for half the cost.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);

  std::vector<uint8_t> clouds = readSquare(dir / "clouds.png", kSurfaceSize);
  if (clouds.empty()) clouds.assign(layerBytes, 0);
  glGenTextures(1, &clouds_);
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, clouds_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSurfaceSize, kSurfaceSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               clouds.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glActiveTexture(GL_TEXTURE0);
}

void SceneRenderer::setQuality(const RenderQuality& q) {
  if (q == quality_) return;
  quality_ = q;
  shadowValid_ = false;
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

bool SceneRenderer::sceneTarget(int width, int height) {
  if (sceneFbo_ && width == sceneW_ && height == sceneH_) return true;
  if (!sceneFbo_) {
    glGenFramebuffers(1, &sceneFbo_);
    glGenTextures(1, &sceneColour_);
    glGenRenderbuffers(1, &sceneDepth_);
  }
  sceneW_ = width;
  sceneH_ = height;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sceneColour_);
  allocateColourTexture(width, height, GL_LINEAR);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColour_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    Log::error(
        "the 3D view cannot be drawn off screen: it goes straight onto the window, "
        "which has no depth buffer");
    glDeleteFramebuffers(1, &sceneFbo_);
    sceneFbo_ = 0;
  }
  return ok;
}

void SceneRenderer::prepare(const SceneCollector& scene, const MeshLibrary& meshes) {
  batch_.build(scene, meshes);
}

void SceneRenderer::render(const SceneCollector& scene, int width, int height) {
  drawCalls_ = 0;
  shadowsRedrawn_ = false;
  const ViewSetup& view = scene.view();
  if (!mesh_[0].program) {
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  upload();  // even with nothing to draw: the kept vertices may have moved
  if (quality_.shadowMapSize > 0) drawShadows(view);

  // Drawn off screen at the quality's scale, to be stretched over the window in finish().
  int viewW = 0, viewH = 0;
  quality_.viewSize(width, height, viewW, viewH);
  const bool offScreen = sceneTarget(viewW, viewH);
  if (!offScreen) {
    viewW = width;
    viewH = height;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, offScreen ? sceneFbo_ : 0);
  glViewport(0, 0, viewW, viewH);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(view.background.r, view.background.g, view.background.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The meshes wind clockwise as seen from the front (see mesh.h: the world is left-handed).
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  useMeshProgram(view);
  // In parts, each handed to the rasteriser as soon as it is set up: under software OpenGL this
  // thread shades the vertices and sorts the triangles into tiles of the screen, one part after
  // another, while the rasteriser's threads fill in the part before.
  for (size_t first = 0; first < batch_.opaqueIndices;) {
    const size_t count = std::min(batch_.opaqueIndices - first, kIndicesPerPart);
    draw(first, count);
    first += count;
    if (first < batch_.opaqueIndices) glFlush();
  }
  // The sky after the opaque items, on what they left uncovered only: under software OpenGL each
  // pixel it does not shade is time saved. The see-through ones then blend over it.
  if (view.hasSky) drawSky(view);
  if (batch_.opaqueIndices < batch_.drawnIndices) {
    useMeshProgram(view);
    glEnable(GL_BLEND);
    // The view's alpha stays 1, to be copied onto the window as it is.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    draw(batch_.opaqueIndices, batch_.drawnIndices - batch_.opaqueIndices);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glFrontFace(GL_CCW);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  // Software OpenGL rasterises on threads of its own once a flush hands them the work: let them
  // fill the 3D view while this thread builds the UI. What has to wait for them comes in
  // finish().
  glFlush();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindVertexArray(0);
  glUseProgram(0);
  finishPending_ = offScreen;
  windowW_ = width;
  windowH_ = height;
}

void SceneRenderer::finish() {
  if (!finishPending_) return;
  finishPending_ = false;
  glBindVertexArray(skyVao_);
  glActiveTexture(GL_TEXTURE0);
  GLuint image = sceneColour_;
  // The edge pass at the view's own size, where it costs what the view did; the stretch after
  // it is cheap.
  if (quality_.smoothEdges && edgeTarget()) {
    glBindFramebuffer(GL_FRAMEBUFFER, edgeFbo_);
    glViewport(0, 0, sceneW_, sceneH_);
    glUseProgram(smoothProgram_);
    glBindTexture(GL_TEXTURE_2D, sceneColour_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++drawCalls_;
    image = edgeColour_;
  }
  present(image);
  glBindVertexArray(0);
  glUseProgram(0);
}

void SceneRenderer::present(GLuint image) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, windowW_, windowH_);
  glUseProgram(stretchProgram_);
  glBindTexture(GL_TEXTURE_2D, image);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  ++drawCalls_;
}

bool SceneRenderer::edgeTarget() {
  if (edgeFbo_ && edgeW_ == sceneW_ && edgeH_ == sceneH_) return true;
  if (!colourTarget(edgeFbo_, edgeColour_, sceneW_, sceneH_, GL_LINEAR)) {
    Log::error("the edge pass cannot be drawn off screen: edges stay as they are");
    edgeW_ = edgeH_ = 0;
    return false;
  }
  edgeW_ = sceneW_;
  edgeH_ = sceneH_;
  return true;
}

void SceneRenderer::drawShadows(const ViewSetup& view) {
  const int size = quality_.shadowMapSize;
  if (size != shadowSize_) {
    if (!shadowFbo_[0]) {
      glGenFramebuffers(2, shadowFbo_);
      glGenTextures(2, shadowMap_);
    }
    glActiveTexture(GL_TEXTURE2);
    for (int i = 0; i < 2; ++i) {
      glBindTexture(GL_TEXTURE_2D, shadowMap_[i]);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                   GL_UNSIGNED_INT, nullptr);
      // Compared in the lookup and filtered: four texels' verdicts blended, soft edges for one
      // lookup. Outside the map nothing is in shadow.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
#ifdef RT_GLES
      // No border colour: the mesh shader treats the outside as lit (NO_BORDER).
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
#else
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
      const float white[4] = {1, 1, 1, 1};
      glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, white);
#endif
      glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_[i]);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_[i], 0);
      const GLenum none = GL_NONE;
      glDrawBuffers(1, &none);
      glReadBuffer(GL_NONE);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
    shadowSize_ = size;
    shadowValid_ = false;
  }

  // The map covers a square of the ground around the point the camera looks at, seen along the
  // sun's rays; its centre moves in whole texels so that standing shadows do not shimmer.
  const Vec3 f = view.lightDirection;
  Vec3 r = cross(Vec3::up(), f);
  r = r.length() > 1e-3f ? r.normalized() : Vec3::right();
  const Vec3 u = cross(f, r).normalized();
  const float reach = quality_.shadowReach;
  Vec3 forward = view.rotation * Vec3::forward();
  Vec3 focus = view.eye + Vec3{forward.x, 0, forward.z}.normalized() * (reach * 0.6f);
  focus.y = 0;
  const float texel = 2 * reach / static_cast<float>(size);
  float cx = std::round(dot(focus, r) / texel) * texel;
  float cy = std::round(dot(focus, u) / texel) * texel;
  const float depth = 150;  // metres along the rays either side of the ground's focus
  float cz = dot(focus, f);
  Mat4 m;
  const Vec3 rows[3] = {r * (1 / reach), u * (1 / reach), f * (1 / depth)};
  const float shift[3] = {-cx / reach, -cy / reach, -cz / depth};
  for (int i = 0; i < 3; ++i) {
    m.at(i, 0) = rows[i].x;
    m.at(i, 1) = rows[i].y;
    m.at(i, 2) = rows[i].z;
    m.at(i, 3) = shift[i];
  }
  // Two maps: what stands still, drawn again only when the map moves or another set of things
  // stands in it; and, while anything moves, a copy of that with the moving things drawn in, every
  // frame, which costs no more than those few things and the copy.
  const bool same = std::memcmp(m.m, shadowViewProj_.m, sizeof m.m) == 0;
  const size_t standing = batch_.shadowIndices - batch_.movingShadowIndices;
  const size_t moving = batch_.movingShadowIndices;
  const bool standingHolds = shadowValid_ && same && !batch_.rewritten &&
                             batch_.standingCasters == standingKey_ && standing == standingCount_;
  shadowViewProj_ = m;
  shadowValid_ = true;
  standingKey_ = batch_.standingCasters;
  standingCount_ = standing;
  liveMap_ = moving > 0 ? 1 : 0;
  if (standingHolds && moving == 0) return;
  shadowsRedrawn_ = true;

  glViewport(0, 0, size, size);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);  // thin signs and flat roofs cast from either side
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  glUseProgram(depthProgram_);
  glUniformMatrix4fv(u_.depthViewProj, 1, GL_FALSE, m.m);
  glBindVertexArray(vao_[ring_]);
  if (!standingHolds) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_[0]);
    glClear(GL_DEPTH_BUFFER_BIT);
    draw(batch_.drawnIndices, standing);
  }
  if (moving > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, shadowFbo_[0]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_[1]);
    glBlitFramebuffer(0, 0, size, size, 0, 0, size, size, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_[1]);
    draw(batch_.drawnIndices + standing, moving);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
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
  setVec3(u_.skySun, -view.lightDirection);
  glUniform1i(u_.skyCloudsOn, quality_.clouds ? 1 : 0);
  Color sun = view.lightColor;
  setRgb(u_.skySunColor, {std::min(sun.r, 1.0f), std::min(sun.g, 1.0f), std::min(sun.b, 1.0f), 1});
  glBindVertexArray(skyVao_);
  glDisable(GL_CULL_FACE);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  ++drawCalls_;
}

void SceneRenderer::useMeshProgram(const ViewSetup& view) {
  const bool shadows = quality_.shadowMapSize > 0 && shadowValid_;
  const MeshProgram& m = mesh_[shadows ? 1 : quality_.surfaceDetail ? 0 : 2];
  glUseProgram(m.program);
  glBindVertexArray(vao_[ring_]);
  glDepthFunc(GL_LESS);
  Mat4 vp = view.projection * view.view;
  glUniformMatrix4fv(m.viewProj, 1, GL_FALSE, vp.m);
  setVec3(m.lightDir, view.lightDirection);
  setRgb(m.lightColor, view.lightColor);
  setRgb(m.ambient, view.ambient);
  // What the ground throws back up: a little of the sky's light, warmed by the ground.
  setRgb(m.ground, {view.ambient.r * 0.55f, view.ambient.g * 0.5f, view.ambient.b * 0.42f, 1});
  setRgb(m.fogColor, view.hasSky ? view.skyHorizon : view.background);
  glUniform1f(m.fogDensity, 1.5f / view.farClip);
  glUniform2f(m.clip, view.nearClip, view.farClip);
  if (shadows) {
    // From world space to the map's texture coordinates and depth, all 0..1.
    Mat4 bias;
    for (int i = 0; i < 3; ++i) {
      bias.at(i, i) = 0.5f;
      bias.at(i, 3) = 0.5f;
    }
    Mat4 sm = bias * shadowViewProj_;
    glUniformMatrix4fv(m.shadowMatrix, 1, GL_FALSE, sm.m);
    glUniform1f(m.shadowBias,
                1.5f * 2 * quality_.shadowReach / static_cast<float>(quality_.shadowMapSize));
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, shadowMap_[liveMap_]);
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D_ARRAY, surfaces_);
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, clouds_);
  glActiveTexture(GL_TEXTURE0);
}

void SceneRenderer::draw(size_t first, size_t count) {
  if (count == 0) return;
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(first * sizeof(uint32_t)));
  ++drawCalls_;
}

}  // namespace rt::desktop
