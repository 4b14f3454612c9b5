/*
 * Decodes an image held in memory into an RGBA texture, in two passes over the same bytes: the
 * first reads only the size, the second decodes the pixels once that size is accepted.
 */
#include "platform/http/picture_decode.h"

#include <stb_image.h>

#include <climits>
#include <memory>

namespace rt {

TextureRef decodePicture(std::string_view bytes, int maxSide, std::string name,
                         std::string& error) {
  // stb_image takes the length as an int, so a longer body must be stopped before the cast below.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) {
    error = bytes.empty() ? "empty body" : "body too large to decode";
    return nullptr;
  }
  auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, size, &w, &h, &channels)) {
    const char* why = stbi_failure_reason();
    error = std::string("not a picture (") + (why ? why : "unknown format") + ")";
    return nullptr;
  }
  // Checked before the full decode allocates its pixels. With maxSide 4096, a side of 4096 passes
  // and 4097 is refused.
  if (w > maxSide || h > maxSide) {
    error = std::to_string(w) + "x" + std::to_string(h) + " is larger than " +
            std::to_string(maxSide) + " pixels a side";
    return nullptr;
  }
  // The 4 forces RGBA output whatever the file holds; channels still receives the file's own
  // count, so it must not be used to size the copy.
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(data, size, &w, &h, &channels, 4), stbi_image_free);
  if (!pixels) {
    const char* why = stbi_failure_reason();
    error = std::string("picture does not decode (") + (why ? why : "corrupt data") + ")";
    return nullptr;
  }
  auto texture = std::make_shared<Texture>();
  texture->name = std::move(name);
  texture->width = w;
  texture->height = h;
  texture->rgba.assign(pixels.get(), pixels.get() + static_cast<size_t>(w) * h * 4);
  return texture;
}

}  // namespace rt
