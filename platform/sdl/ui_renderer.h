// Draws Dear ImGui's draw lists (the game's UI and the inspector) with OpenGL 3.3, in place of
// the stock OpenGL backend, and owns the font atlas's texture.
//
// It draws the same triangles in the same order with the same blending; what differs is what
// software OpenGL makes of them. The UI is flat, so its colours and texture coordinates are
// interpolated straight across the screen, without the per-pixel divide that a perspective view
// needs; and every draw list goes into one pair of buffers, kept from frame to frame, before the
// first of them is drawn, so that a frame allocates nothing and never waits for its own drawing.
#pragma once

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
  void render(const ImDrawData* data);

 private:
  GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, fontTexture_ = 0;
  GLint projection_ = -1, texture_ = -1;
  size_t vboBytes_ = 0, iboBytes_ = 0;

  void setUp(const ImDrawData* data, int width, int height);
};

}  // namespace rt::desktop
