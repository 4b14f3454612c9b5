/*
 * Turns RGBA window pixels into an RGB PNG on disk and reports failure through the return value
 * and `error`, which stays untouched on success.
 */
#include "platform/sdl/screenshot.h"

#include <stb_image_write.h>

namespace rt::desktop {

bool writePng(const std::filesystem::path& file, int width, int height,
              const std::vector<uint8_t>& rgba, std::string& error) {
  // Widening before multiplying avoids int overflow; a 2 x 2 picture must hold exactly 16 bytes.
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    error = "no picture to write";
    return false;
  }
  // The window has no use for transparency: write it opaque, as it looked.
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
    rgb[j] = rgba[i];
    rgb[j + 1] = rgba[i + 1];
    rgb[j + 2] = rgba[i + 2];
  }
  // Rows are packed without padding, so the stride is width * 3.
  if (!stbi_write_png(file.string().c_str(), width, height, 3, rgb.data(), width * 3)) {
    error = file.string() + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace rt::desktop
