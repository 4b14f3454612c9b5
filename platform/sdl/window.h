// The game's window: SDL2 with an OpenGL 3.3 core context (functions loaded by GLEW), or an OpenGL
// ES 3.0 one (WebGL 2) in a browser. It remembers its size in the preference store and goes full
// screen and back.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace rt::desktop {

struct WindowSize {
  int width = 1280, height = 720;
};

// The size the window opened at last time, or 1280 x 720. A stored size that makes no sense is
// logged and replaced by the default.
WindowSize storedWindowSize();
void storeWindowSize(WindowSize size);
inline constexpr const char* kWidthKey = "WindowWidth";
inline constexpr const char* kHeightKey = "WindowHeight";
inline constexpr int kMinWindowWidth = 320, kMinWindowHeight = 180, kMaxWindowSide = 16384;

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // False, with an error line, when there is no display or no OpenGL 3.3.
  bool open(const std::string& title, WindowSize size, bool vsync);
  // The game's icon for the title bar and the task bar, from a PNG; false if it cannot be read.
  bool setIcon(const std::filesystem::path& png);
  void close();

  SDL_Window* sdl() const { return window_; }
  SDL_GLContext context() const { return context_; }
  // In points (what the mouse reports), and in pixels (what OpenGL draws).
  Vec2 size() const;
  void pixelSize(int& width, int& height) const;
  bool fullscreen() const;
  void toggleFullscreen();
  // Records a resize the player made, unless full screen.
  void resized();
  void swap();
  // The frame just drawn (before swap), top row first.
  bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool videoInitialised_ = false;
};

}  // namespace rt::desktop
