// OpenGL for the front end: OpenGL 3.3 core through GLEW on the desktop, OpenGL ES 3.0 (WebGL 2)
// in the browser, chosen when it is built. Include this instead of any GL header, and only from
// the front end. The renderers use only what both have; where they differ, RT_GLES says which.
#pragma once

#ifdef __EMSCRIPTEN__
#define RT_GLES 1
#include <GLES3/gl3.h>
#else
#include <GL/glew.h>
#endif

namespace rt::desktop {

// The first lines of every shader: its language version, the precision OpenGL ES asks for, and
// what stands in for the features only one of the two has.
//   SCREEN_SPACE  interpolation qualifier for the UI's flat 2D attributes (noperspective where
//                 there is one; on a 2D draw it makes no difference)
//   NO_BORDER     defined where textures have no border colour (the shadow map's outside is
//                 then decided by the shader)
#ifdef RT_GLES
inline constexpr const char* kShaderPrologue =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2DArray;\n"
    "precision highp sampler2DShadow;\n"
    "#define SCREEN_SPACE\n"
    "#define NO_BORDER\n";
#else
inline constexpr const char* kShaderPrologue =
    "#version 330 core\n"
    "#define SCREEN_SPACE noperspective\n";
#endif

// Storage for the bound colour texture, to be drawn into and then onto the window, filtered as
// given and clamped at its edges. On the desktop its pixels are laid out as the window's are
// (blue, green, red, alpha), which lets software OpenGL copy and stretch it on its fast path for
// plain rectangles.
inline void allocateColourTexture(int width, int height, GLint filter) {
#ifdef RT_GLES
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
#else
  // Unsized, so that the layout asked for is the layout kept.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
#endif
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// `fbo` drawing into `texture`, a colour texture of `width` x `height` as above: made the first
// time, given new storage after. False, with both deleted and set to 0, where OpenGL cannot draw
// into it.
inline bool colourTarget(GLuint& fbo, GLuint& texture, int width, int height, GLint filter) {
  if (!fbo) {
    glGenFramebuffers(1, &fbo);
    glGenTextures(1, &texture);
  }
  glBindTexture(GL_TEXTURE_2D, texture);
  allocateColourTexture(width, height, filter);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &texture);
    fbo = texture = 0;
  }
  return ok;
}

}  // namespace rt::desktop
