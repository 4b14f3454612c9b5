// Pictures on the GPU for the UI: a Texture's rgba pixels, uploaded once and again whenever they
// change (a downloaded tile replacing a placeholder), or read from its PNG/JPEG file under
// assets/ when it carries no pixels of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include "platform/core/assets.h"
#include "platform/sdl/gl.h"

namespace rt::desktop {

class TextureCache {
 public:
  explicit TextureCache(std::filesystem::path assetDir) : assetDir_(std::move(assetDir)) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The GL texture for a picture, or 0 when it has nothing to show.
  GLuint get(const TextureRef& texture);
  // Drops textures whose pictures are gone; once a frame.
  void collect();
  size_t uploads() const { return uploads_; }

 private:
  struct Entry {
    std::weak_ptr<const Texture> source;
    GLuint id = 0;
    int width = 0, height = 0;
    const uint8_t* data = nullptr;
    uint64_t fingerprint = 0;
    bool fileTried = false;
  };
  std::filesystem::path assetDir_;
  std::unordered_map<const Texture*, Entry> entries_;
  size_t uploads_ = 0;

  void upload(Entry& e, int width, int height, const uint8_t* rgba);
};

// A cheap hash of a picture's pixels (a sample of them), to notice a change made in place.
uint64_t pixelFingerprint(const std::vector<uint8_t>& rgba);

}  // namespace rt::desktop
