#include "platform/sdl/window.h"

#include <stb_image.h>

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/core/log.h"
#include "platform/sdl/gl.h"
#include "platform/store/prefs.h"

namespace rt::desktop {

namespace {
bool sizeMakesSense(WindowSize s) {
  return s.width >= kMinWindowWidth && s.height >= kMinWindowHeight && s.width <= kMaxWindowSide &&
         s.height <= kMaxWindowSide;
}
}  // namespace

WindowSize storedWindowSize() {
  WindowSize def;
  if (!Prefs::hasKey(kWidthKey) && !Prefs::hasKey(kHeightKey)) return def;
  WindowSize s{Prefs::getInt(kWidthKey, def.width), Prefs::getInt(kHeightKey, def.height)};
  if (!sizeMakesSense(s)) {
    Log::error("stored window size " + std::to_string(s.width) + " x " + std::to_string(s.height) +
               " is out of range; opening at 1280 x 720");
    return def;
  }
  return s;
}

void storeWindowSize(WindowSize s) {
  if (Prefs::getInt(kWidthKey, -1) != s.width) Prefs::setInt(kWidthKey, s.width);
  if (Prefs::getInt(kHeightKey, -1) != s.height) Prefs::setInt(kHeightKey, s.height);
}

namespace {
// Mesa's software OpenGL frees the few megabytes that hold a frame's binned triangles once the
// frame is drawn and takes them again for the next one. By default glibc hands freed memory at the
// top of the heap back to the system at once, so every frame faulted those pages in again, one by
// one: about a tenth of the frame's CPU time on a two-core machine. Freed memory up to this much
// stays with the process for reuse instead. (Setting the trim threshold freezes the threshold for
// serving a block from its own mapping too, which then stays at its default 128 KB unless set.)
#ifdef __GLIBC__
constexpr int kKeepFreedBytes = 64 << 20;
constexpr int kOwnMappingAbove = 4 << 20;
#endif

void keepFreedMemory() {
#ifdef __GLIBC__
  mallopt(M_TRIM_THRESHOLD, kKeepFreedBytes);
  mallopt(M_MMAP_THRESHOLD, kOwnMappingAbove);
#endif
}
}  // namespace

bool Window::setIcon(const std::filesystem::path& png) {
  if (!window_) return false;
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &n, 4);
  if (!px) return false;
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(px, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon) {
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }
  stbi_image_free(px);
  return icon != nullptr;
}

Window::~Window() {
  close();
}

bool Window::open(const std::string& title, WindowSize size, bool vsync) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    Log::error(std::string("cannot open a window: ") + SDL_GetError());
    return false;
  }
  videoInitialised_ = true;
#ifdef RT_GLES
  // WebGL 2. The canvas fills the page (the page shell lays it out): open at the page's size,
  // one canvas pixel to one CSS pixel, and follow the page when it is resized.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  const int pageW = EM_ASM_INT({ return window.innerWidth | 0; });
  const int pageH = EM_ASM_INT({ return window.innerHeight | 0; });
  if (pageW > 0 && pageH > 0) size = {pageW, pageH};
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  // A window larger than the screen would open partly out of sight.
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    size.width = std::min(size.width, std::max(usable.w, kMinWindowWidth));
    size.height = std::min(size.height, std::max(usable.h, kMinWindowHeight));
  }
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // No depth buffer: the 3D view is drawn off screen with one of its own, and the window only
  // takes finished pictures (the view, then the UI), which software OpenGL copies and blends on
  // its fast path only into a window without one.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             size.width, size.height, flags);
  if (!window_) {
    Log::error(std::string("cannot open a window: ") + SDL_GetError());
    close();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    Log::error(std::string("no OpenGL context (3.3 core, or ES 3.0 in a browser): ") +
               SDL_GetError());
    close();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
#ifndef RT_GLES
  glewExperimental = GL_TRUE;  // core profiles need it for GLEW to find every function
  GLenum glew = glewInit();
  // GLEW asks for the extension string the old way, which a core profile reports as an error.
  while (glGetError() != GL_NO_ERROR) {
  }
  if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY) {  // the latter: Wayland, no GLX
    Log::error(std::string("cannot load OpenGL: ") +
               reinterpret_cast<const char*>(glewGetErrorString(glew)));
    close();
    return false;
  }
#endif
  // In the browser the page's animation frames pace the game; there is no swap interval to set.
#ifndef __EMSCRIPTEN__
  SDL_GL_SetSwapInterval(vsync ? 1 : 0);
#else
  (void)vsync;
#endif
  keepFreedMemory();
  Log::debug(std::string("window: ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) +
             " on " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return true;
}

void Window::close() {
  if (context_) SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
  videoInitialised_ = false;
}

Vec2 Window::size() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::pixelSize(int& w, int& h) const {
  w = h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
}

bool Window::fullscreen() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Window::toggleFullscreen() {
  if (!window_) return;
  if (SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    Log::error(std::string("full screen: ") + SDL_GetError());
}

void Window::resized() {
#ifdef __EMSCRIPTEN__
  return;  // the page decides the canvas's size; nothing to remember
#endif
  if (!window_ || fullscreen()) return;
  Uint32 flags = SDL_GetWindowFlags(window_);
  if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (sizeMakesSense({w, h})) storeWindowSize({w, h});
}

void Window::swap() {
  if (window_) SDL_GL_SwapWindow(window_);
}

bool Window::readPixels(std::vector<uint8_t>& rgba, int& w, int& h) const {
  pixelSize(w, h);
  if (w <= 0 || h <= 0) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // OpenGL counts rows from the bottom; pictures from the top.
  rgba.resize(raw.size());
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    std::copy_n(raw.data() + static_cast<size_t>(h - 1 - y) * row, row, rgba.data() + y * row);
  return glGetError() == GL_NO_ERROR;
}

}  // namespace rt::desktop
