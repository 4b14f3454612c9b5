// Draws Dear ImGui's draw lists (the game's UI and the inspector) with OpenGL 3.3, in place of
// the stock OpenGL backend, and owns the font atlas's texture.
//
// It draws the same triangles in the same order with the same blending; what differs is what
// software OpenGL makes of them. The UI is flat, so its colours and texture coordinates are
// interpolated straight across the screen, without the per-pixel divide that a perspective view
// needs; and every draw list goes into one pair of buffers, kept from frame to frame, before the
// first of them is drawn, so that a frame allocates nothing and never waits for its own drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sdl/gl.h"

struct ImDrawData;

namespace rt::desktop {

class UiRenderer {
 public:
  UiRenderer() = default;
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Needs a current GL 3.3 context and a Dear ImGui context whose fonts are loaded. False, with an
  // error line, if the shader does not build.
  bool init();
  // Draws the UI straight onto the window.
  void render(const ImDrawData* data);

  // Most of a HUD is the same from one frame to the next. cache() keeps the UI drawn in a texture
  // of the window's size, its colours weighed by their cover, and draws it there again only when
  // the draw lists changed since, and there only: in the tiles of the screen whose triangles
  // changed (all of it when `pictures`, a count that goes up with every picture uploaded, did).
  // False when the UI cannot be kept (a draw list calls back into code of its own, the texture
  // cannot be made, or most of the UI changed in this frame and the one before), and render() is
  // then what draws it.
  bool cache(const ImDrawData* data, uint64_t pictures);
  // The cached UI onto the window, over the screen's tiles that the UI touches only.
  void drawCached();

 private:
  GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, fontTexture_ = 0;
  GLint projection_ = -1, texture_ = -1;
  size_t vboBytes_ = 0, iboBytes_ = 0;
  // The cached UI and the tiles it covers, as quads in window pixels.
  GLuint cacheFbo_ = 0, cacheColour_ = 0, tileProgram_ = 0, tileVao_ = 0, tileVbo_ = 0;
  GLint tileProjection_ = -1;
  int cacheW_ = 0, cacheH_ = 0;
  uint64_t pictures_ = 0;
  std::vector<uint64_t> tiles_;  // of the last frame: see hashTiles()
  bool cacheValid_ = false, lastLarge_ = false;
  GLsizei tileVertices_ = 0;
  struct Box {
    float x0, y0, x1, y1;  // window pixels from the top left
  };

  void setUp(const ImDrawData* data, int width, int height);
  void upload(const ImDrawData* data);
  // Points the vertex attributes at the vertex buffer from `firstVertex` on (the vertex array must
  // be bound): where there is no base-vertex draw, a draw command's vertex offset moves them.
  void pointAttributes(size_t firstVertex);
  void drawLists(const ImDrawData* data, int width, int height, const Box* within = nullptr);
  bool cacheTarget(int width, int height);
  void hashTiles(const ImDrawData* data, int width, int height, std::vector<uint64_t>& tiles) const;
  void coverTiles(const std::vector<uint64_t>& tiles, int width, int height);
};

}  // namespace rt::desktop
