/*
 * Keeps at most one GL texture per Texture object, keyed by the object's address. get() picks
 * between the picture's own pixels and its file and passes either to upload(); collect() and the
 * destructor delete the GL names. The GL context must therefore be current for all of these,
 * destruction included.
 */
#include "platform/sdl/textures.h"

#include <stb_image.h>

#include <algorithm>

#include "platform/core/log.h"

namespace rt::desktop {

uint64_t pixelFingerprint(const std::vector<uint8_t>& rgba) {
  // FNV-1a over at most 4096 evenly spread bytes and the length.
  uint64_t h = 1469598103934665603ull ^ rgba.size();
  // The + 1 keeps the step above zero and the samples within 4096: 262144 bytes give a step of 65
  // and 4033 samples.
  size_t step = rgba.size() / 4096 + 1;
  for (size_t i = 0; i < rgba.size(); i += step) {
    h ^= rgba[i];
    h *= 1099511628211ull;
  }
  return h;
}

TextureCache::~TextureCache() {
  for (auto& [_, e] : entries_)
    if (e.id) glDeleteTextures(1, &e.id);
}

void TextureCache::upload(Entry& e, int width, int height, const uint8_t* rgba) {
  if (!e.id) glGenTextures(1, &e.id);
  glBindTexture(GL_TEXTURE_2D, e.id);
  // No mipmaps are uploaded, and GL's default minifying filter would need them.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  e.width = width;
  e.height = height;
  ++uploads_;
}

GLuint TextureCache::get(const TextureRef& texture) {
  if (!texture) return 0;
  const Texture& t = *texture;
  auto [it, fresh] = entries_.try_emplace(texture.get());
  Entry& e = it->second;
  if (!fresh && e.source.lock() != texture) e = Entry{};  // another picture at the same address
  e.source = texture;

  size_t want =
      static_cast<size_t>(std::max(t.width, 0)) * static_cast<size_t>(std::max(t.height, 0)) * 4;
  if (want > 0 && t.rgba.size() == want) {
    uint64_t fp = pixelFingerprint(t.rgba);
    // The pointer reveals a swapped buffer, the fingerprint a change made inside the same one.
    if (e.id && e.width == t.width && e.height == t.height && e.data == t.rgba.data() &&
        e.fingerprint == fp)
      return e.id;
    upload(e, t.width, t.height, t.rgba.data());
    e.data = t.rgba.data();
    e.fingerprint = fp;
    return e.id;
  }
  if (!t.rgba.empty() && t.rgba.size() != want && !e.fileTried) {
    e.fileTried = true;
    Log::error("picture \"" + t.name + "\": " + std::to_string(t.rgba.size()) +
               " bytes of pixels for " + std::to_string(t.width) + " x " +
               std::to_string(t.height) + "; not drawn");
    return 0;
  }
  // The flag is set before loading, so a file that fails is tried and logged once; later calls
  // skip to the stored id.
  if (t.rgba.empty() && !t.file.empty() && !e.fileTried) {
    e.fileTried = true;
    int w = 0, h = 0, n = 0;
    auto path = assetDir_ / t.file;
    // The final 4 makes stb_image deliver RGBA whatever the file holds, as upload() expects.
    unsigned char* px = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    if (!px) {
      Log::error("picture \"" + t.name + "\": " + path.string() + ": " +
                 (stbi_failure_reason() ? stbi_failure_reason() : "cannot be read"));
      return 0;
    }
    upload(e, w, h, px);
    stbi_image_free(px);
  }
  return e.id;
}

void TextureCache::collect() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Entries hold weak pointers, so the cache never keeps a picture alive itself.
    if (it->second.source.expired()) {
      if (it->second.id) glDeleteTextures(1, &it->second.id);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace rt::desktop
