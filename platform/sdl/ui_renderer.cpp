/*
 * Draws ImGui draw data with OpenGL, either straight into the bound framebuffer through render, or
 * by way of a texture kept between frames through cache and drawCached. cache hashes the triangles
 * touching each tile of the window, compares the hashes with the previous frame's and redraws
 * boxes around the tiles that differ; drawCached then lays the covered tiles over the window. A
 * false return from cache means the texture does not hold this frame, and render is the way to
 * draw it. init has to succeed first, with an ImGui context current and its fonts already added.
 * Both paths share upload and drawLists, in that order, since the draws read what upload laid out.
 */
#include "platform/sdl/ui_renderer.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace rt::desktop {

namespace {

// SCREEN_SPACE has to be defined by the prologue that compile puts in front of each source.
// Positions arrive in ImGui's display units and the projection does the rest.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
SCREEN_SPACE out vec2 vUv;
SCREEN_SPACE out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPos, 0.0, 1.0);
}
)";

// The texture multiplies the vertex colour, so shapes that sample a white texel come out in their
// plain colour.
const char* kFragment = R"(
SCREEN_SPACE in vec2 vUv;
SCREEN_SPACE in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  fragColor = vColor * texture(uTexture, vUv);
}
)";

// The cached UI, copied pixel for pixel onto the tiles it covers: a plain lookup of the nearest
// texel, along a coordinate that runs straight across each tile, which software OpenGL fills on
// its fast path for rectangles.
const char* kTileVertex = R"(
layout(location = 0) in vec2 aPos;  // window pixels, from the bottom left
uniform vec2 uScale;
SCREEN_SPACE out vec2 vUv;
void main() {
  vUv = aPos * uScale * 0.5;
  gl_Position = vec4(aPos * uScale - 1.0, 0.0, 1.0);
}
)";

// The texel is passed on untouched; drawCached's blend factors combine it with the window.
const char* kTileFragment = R"(
SCREEN_SPACE in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv); }
)";

// GL joins the two strings into one source, and the null lengths mean both end in a zero byte. On
// failure the log is written, the shader deleted and 0 returned, which link checks for.
GLuint compile(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  const char* parts[2] = {kShaderPrologue, source};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::error(std::string("the UI shader does not compile: ") + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// drawLists undoes this cast when it binds a command's texture.
ImTextureID textureId(GLuint id) {
  return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(id));
}

}  // namespace

// Deletes GL objects, so the GL context must still be current here.
UiRenderer::~UiRenderer() {
  if (fontTexture_) {
    glDeleteTextures(1, &fontTexture_);
    // The font atlas belongs to the ImGui context and can outlive this object, so it must not keep
    // the id of a deleted texture. The context may also be gone already, hence the check.
    if (ImGui::GetCurrentContext()) ImGui::GetIO().Fonts->SetTexID(nullptr);
  }
  if (cacheFbo_) glDeleteFramebuffers(1, &cacheFbo_);
  if (cacheColour_) glDeleteTextures(1, &cacheColour_);
  if (tileVao_) glDeleteVertexArrays(1, &tileVao_);
  if (tileVbo_) glDeleteBuffers(1, &tileVbo_);
  if (tileProgram_) glDeleteProgram(tileProgram_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (program_) glDeleteProgram(program_);
}

static GLuint link(const char* vertex, const char* fragment) {
  // Both stages are compiled before either result is tested, so errors in both reach the log
  // together.
  GLuint v = compile(GL_VERTEX_SHADER, vertex), f = compile(GL_FRAGMENT_SHADER, fragment);
  GLuint program = 0;
  if (v && f) {
    program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[2048] = {};
      glGetProgramInfoLog(program, sizeof log, nullptr, log);
      Log::error(std::string("the UI shader does not link: ") + log);
      glDeleteProgram(program);
      program = 0;
    }
  }
  // Deleting a shader that is still attached only marks it; it goes when the program does. A
  // failed stage also frees the other one here.
  if (v) glDeleteShader(v);
  if (f) glDeleteShader(f);
  return program;
}

bool UiRenderer::init() {
  program_ = link(kVertex, kFragment);
  // This program is needed by both paths, so its failure ends init. The tile program is optional,
  // and cache refuses to work without it.
  if (!program_) return false;
  // Without it the UI is only ever drawn straight onto the window.
  tileProgram_ = link(kTileVertex, kTileFragment);
  if (tileProgram_) {
    // Despite its name this is the location of a two-component scale, set by drawCached.
    tileProjection_ = glGetUniformLocation(tileProgram_, "uScale");
    glUseProgram(tileProgram_);
    // Setting a uniform acts on the program in use, so the program is bound around it.
    glUniform1i(glGetUniformLocation(tileProgram_, "uTexture"), 0);
    glUseProgram(0);
    glGenVertexArrays(1, &tileVao_);
    glGenBuffers(1, &tileVbo_);
    glBindVertexArray(tileVao_);
    glBindBuffer(GL_ARRAY_BUFFER, tileVbo_);
    glEnableVertexAttribArray(0);
    // The vertex array remembers the buffer bound at this call. coverTiles can therefore refill
    // the buffer later without touching the vertex array.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  projection_ = glGetUniformLocation(program_, "uProjection");
  texture_ = glGetUniformLocation(program_, "uTexture");

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Unlike the array buffer, this binding is stored in the vertex array itself, so binding vao_
  // brings the index buffer with it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  pointAttributes(0);
  glBindVertexArray(0);

  // The font atlas: every size of the UI's typefaces, and a white corner for plain shapes.
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // Builds the atlas if that has not happened yet, so fonts added afterwards would not be in this
  // texture. The pixels stay the atlas's property.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  glGenTextures(1, &fontTexture_);
  glBindTexture(GL_TEXTURE_2D, fontTexture_);
  // The default minifying filter expects mipmaps, and none are uploaded; without this the texture
  // would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Unpacking state is global, and a row length left by another upload would skew the atlas.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  // Text and plain shapes take their texture id from the atlas, so this is how their draw commands
  // come to name this texture.
  io.Fonts->SetTexID(textureId(fontTexture_));
  io.BackendRendererName = "roadtest_ui_gl3";
  // Draw commands may start past vertex 65535 of their list (glDrawElementsBaseVertex).
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  return true;
}

// Needs vao_ and vbo_ bound. The offsets are in bytes from the given vertex, and the colour's four
// bytes are normalised from 0..255 to 0..1.
void UiRenderer::pointAttributes(size_t firstVertex) {
  const GLsizei stride = sizeof(ImDrawVert);
  const size_t base = firstVertex * sizeof(ImDrawVert);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(base + IM_OFFSETOF(ImDrawVert, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(base + IM_OFFSETOF(ImDrawVert, uv)));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(base + IM_OFFSETOF(ImDrawVert, col)));
}

// Sets everything the draws depend on instead of relying on what was drawn before; drawLists also
// calls it again when a list asks for a state reset.
void UiRenderer::setUp(const ImDrawData* data, int width, int height) {
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // The window's own alpha stays opaque.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_SCISSOR_TEST);
  glViewport(0, 0, width, height);
  const float l = data->DisplayPos.x, r = l + data->DisplaySize.x;
  const float t = data->DisplayPos.y, b = t + data->DisplaySize.y;
  // Stored by columns. It flips y: in an 800 by 600 display, y = 0 maps to 1, y = 600 to -1 and x
  // = 400 to 0.
  const float projection[16] = {2 / (r - l), 0, 0, 0,  0, 2 / (t - b),       0,
                                0,           0, 0, -1, 0, (r + l) / (l - r), (t + b) / (b - t),
                                0,           1};
  glUseProgram(program_);
  glUniform1i(texture_, 0);
  glUniformMatrix4fv(projection_, 1, GL_FALSE, projection);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
}

void UiRenderer::upload(const ImDrawData* data) {
  // Everything goes up first: writing a buffer that an earlier draw of this frame still reads
  // would make software OpenGL finish that draw before going on.
  glBindVertexArray(vao_);
  // The vertex array bound above already supplies ibo_, so only the vertex buffer needs binding.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const size_t vertexBytes = static_cast<size_t>(data->TotalVtxCount) * sizeof(ImDrawVert);
  const size_t indexBytes = static_cast<size_t>(data->TotalIdxCount) * sizeof(ImDrawIdx);
  // Grows by half as much again and never shrinks, so a UI that slowly gets larger does not
  // reallocate each frame: a need of 1000 bytes reserves 1500. The new storage is empty, which is
  // fine because all lists are written below.
  if (vertexBytes > vboBytes_) {
    vboBytes_ = vertexBytes + vertexBytes / 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_), nullptr, GL_STREAM_DRAW);
  }
  if (indexBytes > iboBytes_) {
    iboBytes_ = indexBytes + indexBytes / 2;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(iboBytes_), nullptr,
                 GL_STREAM_DRAW);
  }
  size_t vertexAt = 0, indexAt = 0;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    const size_t vb = static_cast<size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert);
    const size_t ib = static_cast<size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(vertexAt), static_cast<GLsizeiptr>(vb),
                    list->VtxBuffer.Data);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(indexAt),
                    static_cast<GLsizeiptr>(ib), list->IdxBuffer.Data);
    // The lists lie end to end in both buffers. drawLists has to walk them in the same order to
    // find each one's start.
    vertexAt += vb;
    indexAt += ib;
  }
}

void UiRenderer::render(const ImDrawData* data) {
  if (!program_ || !data || data->CmdListsCount == 0) return;
  // Display units times the framebuffer scale gives real pixels; the two differ on high-density
  // screens.
  const int width = static_cast<int>(data->DisplaySize.x * data->FramebufferScale.x);
  const int height = static_cast<int>(data->DisplaySize.y * data->FramebufferScale.y);
  // A minimised window can have no area, and then there is nothing to draw.
  if (width <= 0 || height <= 0) return;
  upload(data);
  drawLists(data, width, height);
}

// Expects upload to have run for the same data. The optional box is in framebuffer pixels from the
// top left, like the clip rectangles once scaled, and limits each command to it.
void UiRenderer::drawLists(const ImDrawData* data, int width, int height, const Box* within) {
  setUp(data, width, height);
  const ImVec2 off = data->DisplayPos, scale = data->FramebufferScale;
  // Follows the index size ImGui was built with.
  const GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  GLuint bound = 0;
  size_t firstVertex = 0, firstIndex = 0;
#ifdef RT_GLES
  // A value no command can have, so the first one sets the attribute pointers.
  size_t pointedAt = static_cast<size_t>(-1);
#endif
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        // This callback is a marker and not a function to call. Forgetting the bound texture makes
        // the next textured command bind its own again.
        if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
          setUp(data, width, height);
          bound = 0;
        } else {
          cmd.UserCallback(list, &cmd);
        }
        continue;
      }
      // Clip rectangles hold left, top, right and bottom in display units; here they become pixels
      // from the top left.
      float x0 = (cmd.ClipRect.x - off.x) * scale.x, y0 = (cmd.ClipRect.y - off.y) * scale.y;
      float x1 = (cmd.ClipRect.z - off.x) * scale.x, y1 = (cmd.ClipRect.w - off.y) * scale.y;
      if (within) {
        x0 = std::max(x0, within->x0);
        y0 = std::max(y0, within->y0);
        x1 = std::min(x1, within->x1);
        y1 = std::min(y1, within->y1);
      }
      // Also drops commands that lie outside the box, and keeps negative sizes away from
      // glScissor, which rejects them.
      if (x1 <= x0 || y1 <= y0 || cmd.ElemCount == 0) continue;
      // The scissor counts from the bottom left: in a height of 600, a clip bottom of 100 becomes
      // 500.
      glScissor(static_cast<GLint>(x0), static_cast<GLint>(static_cast<float>(height) - y1),
                static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
      const auto texture = static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.TextureId));
      if (texture != bound) {
        glBindTexture(GL_TEXTURE_2D, texture);
        bound = texture;
      }
#ifdef RT_GLES
      // WebGL has no base vertex: the attributes start at the command's first vertex instead.
      const size_t base = firstVertex + cmd.VtxOffset;
      if (base != pointedAt) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        pointAttributes(base);
        pointedAt = base;
      }
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), indexType,
                     reinterpret_cast<void*>((firstIndex + cmd.IdxOffset) * sizeof(ImDrawIdx)));
#else
      // Indices count from the command's own first vertex. The base vertex adds the list's place
      // in the shared buffer, so the indices need no rewriting.
      glDrawElementsBaseVertex(
          GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), indexType,
          reinterpret_cast<void*>((firstIndex + cmd.IdxOffset) * sizeof(ImDrawIdx)),
          static_cast<GLint>(firstVertex + cmd.VtxOffset));
#endif
    }
    // Moves on by the whole list, in elements and not bytes, to match how upload packed it.
    firstVertex += static_cast<size_t>(list->VtxBuffer.Size);
    firstIndex += static_cast<size_t>(list->IdxBuffer.Size);
  }

#ifdef RT_GLES
  // The pointers are stored in the vertex array, so they are put back to the start as init left
  // them.
  if (pointedAt != 0) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    pointAttributes(0);
  }
#endif
  // Scissoring and blending are switched off so that later clears and draws are not cut or blended
  // by accident.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glUseProgram(0);
}

namespace {

// A 64-bit hash of bytes, eight at a time: enough to tell one frame's UI from the next.
uint64_t mix(uint64_t h, const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    // Copying avoids reading a word from an address that may not be aligned for it.
    std::memcpy(&w, b + i, 8);
    h = (h ^ w) * 0x100000001b3ull;
    // Multiplication carries differences only upwards, so the shift brings high bits back down to
    // where the next step can spread them.
    h ^= h >> 29;
  }
  // The bytes left over go in singly: a 20-byte vertex is two words and four bytes.
  for (; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
  return h;
}

constexpr int kTile = 32;  // pixels

}  // namespace

bool UiRenderer::cacheTarget(int width, int height) {
  // With an unchanged size the texture and its contents are kept.
  if (cacheFbo_ && width == cacheW_ && height == cacheH_) return true;
  // Nearest filtering suits a copy in which one texel lands on one pixel.
  if (!colourTarget(cacheFbo_, cacheColour_, width, height, GL_NEAREST)) {
    Log::error("the UI's texture cannot be made: the UI is drawn straight onto the window");
    return false;
  }
  // The size is recorded only after success, so it describes a texture that exists. The new one
  // holds nothing useful yet, hence the invalid mark.
  cacheW_ = width;
  cacheH_ = height;
  cacheValid_ = false;
  return true;
}

// Each tile of the window that some triangle of the UI may cover (by its bounds, within its clip
// rectangle) gets a hash of those triangles, in the order they are drawn; a tile that nothing
// covers keeps 0.
void UiRenderer::hashTiles(const ImDrawData* data, int width, int height,
                           std::vector<uint64_t>& tiles) const {
  // Rounded up so the edges are covered: 800 by 600 gives 25 columns and 19 rows, the last row 24
  // pixels high. coverTiles and cache must count the same way, as they share the indices.
  const int cols = (width + kTile - 1) / kTile, rows = (height + kTile - 1) / kTile;
  tiles.assign(static_cast<size_t>(cols) * rows, 0);
  const ImVec2 off = data->DisplayPos, scale = data->FramebufferScale;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      // A callback has no triangles to hash; cache has already turned away lists with callbacks
      // other than the reset marker.
      if (cmd.UserCallback || cmd.ElemCount == 0) continue;
      const float cx0 = (cmd.ClipRect.x - off.x) * scale.x;
      const float cy0 = (cmd.ClipRect.y - off.y) * scale.y;
      const float cx1 = (cmd.ClipRect.z - off.x) * scale.x;
      const float cy1 = (cmd.ClipRect.w - off.y) * scale.y;
      const auto texture = reinterpret_cast<intptr_t>(cmd.TextureId);
      // The clip rectangle and texture seed the hash, since either can change the picture while
      // the vertices stay the same.
      uint64_t command = mix(0x9e3779b97f4a7c15ull, &cmd.ClipRect, sizeof cmd.ClipRect);
      command = mix(command, &texture, sizeof texture);
      const ImDrawIdx* idx = list->IdxBuffer.Data + cmd.IdxOffset;
      const ImDrawVert* vtx = list->VtxBuffer.Data + cmd.VtxOffset;
      for (unsigned t = 0; t + 2 < cmd.ElemCount; t += 3) {
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        uint64_t h = command;
        for (int k = 0; k < 3; ++k) {
          // The whole vertex goes in, so a change of colour or texture coordinate counts as much
          // as a move.
          const ImDrawVert& v = vtx[idx[t + k]];
          h = mix(h, &v, sizeof v);
          const float x = (v.pos.x - off.x) * scale.x, y = (v.pos.y - off.y) * scale.y;
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
        // Cutting the bounds to the clip rectangle keeps scrolled-out content from marking tiles
        // it cannot reach.
        x0 = std::max(x0, cx0);
        y0 = std::max(y0, cy0);
        x1 = std::min(x1, cx1);
        y1 = std::min(y1, cy1);
        if (x1 <= x0 || y1 <= y0) continue;
        // Rows counted from the top, as the UI's coordinates are.
        const int tx0 = std::clamp(static_cast<int>(x0) / kTile, 0, cols - 1);
        // A right edge at 800 would give column 25, which the clamp brings back to 24. An edge
        // exactly on a tile border takes in the next tile as well, which costs a little drawing
        // but misses nothing.
        const int tx1 = std::clamp(static_cast<int>(x1) / kTile, 0, cols - 1);
        const int ty0 = std::clamp(static_cast<int>(y0) / kTile, 0, rows - 1);
        const int ty1 = std::clamp(static_cast<int>(y1) / kTile, 0, rows - 1);
        for (int ty = ty0; ty <= ty1; ++ty)
          for (int tx = tx0; tx <= tx1; ++tx) {
            uint64_t& tile = tiles[static_cast<size_t>(ty) * cols + tx];
            // The tile's earlier value feeds the new one, so swapping two overlapping triangles
            // changes the result even though the set is the same.
            tile = mix(tile ^ 0x51ed27ull, &h, sizeof h) | 1;  // never 0 once covered
          }
      }
    }
  }
}

// The covered tiles as quads in window pixels from the bottom left, joined into runs along each
// row of tiles.
void UiRenderer::coverTiles(const std::vector<uint64_t>& tiles, int width, int height) {
  const int cols = (width + kTile - 1) / kTile, rows = (height + kTile - 1) / kTile;
  std::vector<float> quads;
  for (int ty = 0; ty < rows; ++ty)
    for (int tx = 0; tx < cols;) {
      if (!tiles[static_cast<size_t>(ty) * cols + tx]) {
        ++tx;
        continue;
      }
      // A run of neighbouring covered tiles becomes one quad, which means fewer vertices and no
      // inner seams.
      const int start = tx;
      while (tx < cols && tiles[static_cast<size_t>(ty) * cols + tx]) ++tx;
      const auto fx0 = static_cast<float>(start * kTile);
      const auto fx1 = static_cast<float>(std::min(tx * kTile, width));
      // Turns rows from the top into heights from the bottom. At height 600, row 0 spans 568 to
      // 600, and row 18 spans 0 to 24, where the max stops it from going below 0.
      const auto fy0 = static_cast<float>(std::max(height - (ty + 1) * kTile, 0));
      const auto fy1 = static_cast<float>(height - ty * kTile);
      const float q[12] = {fx0, fy0, fx1, fy0, fx1, fy1, fx0, fy0, fx1, fy1, fx0, fy1};
      quads.insert(quads.end(), q, q + 12);
    }
  // Two floats make a vertex. With nothing covered this is 0, and drawCached returns early.
  tileVertices_ = static_cast<GLsizei>(quads.size() / 2);
  glBindBuffer(GL_ARRAY_BUFFER, tileVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(float)), quads.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Brings the texture up to date with the data and returns whether it is. The pictures value is
// only compared for equality, so it must differ whenever a texture's contents have changed,
// because the hashes see texture ids and not pixels.
bool UiRenderer::cache(const ImDrawData* data, uint64_t pictures) {
  if (!program_ || !tileProgram_ || !data) return false;
  const int width = static_cast<int>(data->DisplaySize.x * data->FramebufferScale.x);
  const int height = static_cast<int>(data->DisplaySize.y * data->FramebufferScale.y);
  if (width <= 0 || height <= 0) return false;
  // What a custom callback draws cannot be hashed, so such a frame is not cached at all.
  for (int n = 0; n < data->CmdListsCount; ++n)
    for (const ImDrawCmd& cmd : data->CmdLists[n]->CmdBuffer)
      if (cmd.UserCallback && cmd.UserCallback != ImDrawCallback_ResetRenderState) {
        cacheValid_ = false;
        return false;
      }
  if (!cacheTarget(width, height)) return false;
  std::vector<uint64_t> tiles;
  hashTiles(data, width, height, tiles);
  // A picture uploaded may show anywhere.
  if (pictures != pictures_ || tiles.size() != tiles_.size()) cacheValid_ = false;
  pictures_ = pictures;
  const int cols = (width + kTile - 1) / kTile, rows = (height + kTile - 1) / kTile;
  size_t covered = 0, changed = 0;
  std::vector<unsigned char> dirty(tiles.size(), 0);
  for (size_t i = 0; i < tiles.size(); ++i) {
    covered += tiles[i] != 0;
    // An invalid cache makes every tile dirty, including uncovered ones, so that stale pixels are
    // cleared there too. The changed count looks at hashes alone, so an upload or other
    // invalidation does not by itself make the frame look busy.
    dirty[i] = !cacheValid_ || tiles[i] != tiles_[i];
    changed += i < tiles_.size() && tiles[i] != tiles_[i];
  }
  // Stored even if this frame ends up drawn directly, so the next one is compared with its
  // immediate predecessor.
  tiles_ = std::move(tiles);
  // A UI that changes all over in every frame (a scrolling list, the inspector) is drawn
  // straight away, which costs less than drawing it into the texture and that onto the window.
  const bool large = tiles_.size() != dirty.size() || changed * 2 > std::max<size_t>(covered, 1);
  // One large change, such as opening a screen, still goes into the texture; only the second in a
  // row is drawn directly. With 100 covered tiles, 51 changed count as large and 50 do not.
  const bool stillLarge = large && lastLarge_;
  lastLarge_ = large;
  if (stillLarge) {
    // The texture is now out of date, so the first calmer frame has to redraw all of it.
    cacheValid_ = false;
    return false;
  }
  // Only where it changed is the UI drawn again: in boxes, one for each band of rows of tiles
  // whose changed tiles overlap, drawn with every command clipped to the box.
  std::vector<Box> boxes;
  for (int ty = 0; ty < rows; ++ty) {
    // The span runs from the first changed tile to the last and takes in unchanged ones between:
    // tiles 3 and 7 give a box over 3 to 7. A hi of -1 means nothing changed in this row.
    int lo = cols, hi = -1;
    for (int tx = 0; tx < cols; ++tx)
      if (dirty[static_cast<size_t>(ty) * cols + tx]) {
        lo = std::min(lo, tx);
        hi = tx;
      }
    if (hi < 0) continue;
    Box b{static_cast<float>(lo * kTile), static_cast<float>(ty * kTile),
          static_cast<float>(std::min((hi + 1) * kTile, width)),
          static_cast<float>(std::min((ty + 1) * kTile, height))};
    // Joins a row to the box directly above when they share some width. Each row belongs to at
    // most one box, so boxes never overlap and no translucent pixel is blended twice.
    if (!boxes.empty() && boxes.back().y1 == b.y0 && boxes.back().x0 < b.x1 &&
        b.x0 < boxes.back().x1) {
      Box& last = boxes.back();
      last = {std::min(last.x0, b.x0), last.y0, std::max(last.x1, b.x1), b.y1};
    } else {
      boxes.push_back(b);
    }
  }
  // Holds also when there are no boxes: the texture and the tile quads from before are still
  // right.
  cacheValid_ = true;
  if (boxes.empty()) return true;
  glBindFramebuffer(GL_FRAMEBUFFER, cacheFbo_);
  // Fully transparent, so the UI's alpha builds up from zero. The scissor confines each clear to
  // its box and the rest of the texture survives.
  glClearColor(0, 0, 0, 0);
  glEnable(GL_SCISSOR_TEST);
  for (const Box& b : boxes) {
    glScissor(static_cast<GLint>(b.x0), height - static_cast<GLint>(b.y1),
              static_cast<GLsizei>(b.x1 - b.x0), static_cast<GLsizei>(b.y1 - b.y0));
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
  // With no lists left, the clears above have already removed what vanished.
  if (data->CmdListsCount > 0) {
    // One upload serves all the boxes; each then redraws the data clipped to its own area.
    upload(data);
    for (const Box& b : boxes) drawLists(data, width, height, &b);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Cover can change along with the hashes, so the quads are rebuilt after each redraw.
  coverTiles(tiles_, width, height);
  return true;
}

void UiRenderer::drawCached() {
  // Needs a cache call that succeeded before it; without one, or with an empty UI, it leaves the
  // window alone.
  if (!cacheValid_ || tileVertices_ == 0) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, cacheW_, cacheH_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  // White at alpha 0.5 is stored as 0.5 with cover 0.5. Over a window value of 0.2 it gives 0.5 +
  // 0.2 * 0.5 = 0.6, the same as drawing it directly.
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Its colours are weighed by their cover already; the window's alpha stays opaque.
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glUseProgram(tileProgram_);
  // Pixel 0 maps to -1 and the full width to 1, while the shader's halved product runs from 0 to 1
  // across the texture.
  glUniform2f(tileProjection_, 2.0f / static_cast<float>(cacheW_),
              2.0f / static_cast<float>(cacheH_));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, cacheColour_);
  glBindVertexArray(tileVao_);
  glDrawArrays(GL_TRIANGLES, 0, tileVertices_);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_BLEND);
  glUseProgram(0);
}

}  // namespace rt::desktop
