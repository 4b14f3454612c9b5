// Sounds, materials and pictures, by name. The catalogue is assets/assets.json; scene fields that
// hold an asset are written as its name, and a name the catalogue lacks fails the scene's load.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace rt {

struct AudioClip {
  std::string name;
  float length = 1.0f;  // seconds
  std::string file;     // a sound file under assets/, or empty
  std::string synth;    // or the name of a sound the front end makes in code
};

struct Material {
  std::string name;
  Color color = Color::white();
  Color color2 = Color::white();  // second colour: a sky's horizon, a stripe
};

struct Texture {
  std::string name;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, top row first; may be empty headless
  std::string file;
};

// Where the game's assets are: beside an installed game (<prefix>/bin/roadtest reads
// <prefix>/share/roadtest/assets), otherwise the source tree's folder the build was made from.
std::filesystem::path defaultAssetDir();

class Assets {
 public:
  static std::shared_ptr<const AudioClip> clip(std::string_view name);
  static std::shared_ptr<const Material> material(std::string_view name);
  static std::shared_ptr<const Texture> texture(std::string_view name);
  // Reads the catalogue again (the engine does on start).
  static void reload();
};

namespace detail {
template <class A>
std::shared_ptr<const A> findAsset(std::string_view name);
template <>
inline std::shared_ptr<const AudioClip> findAsset<AudioClip>(std::string_view n) {
  return Assets::clip(n);
}
template <>
inline std::shared_ptr<const Material> findAsset<Material>(std::string_view n) {
  return Assets::material(n);
}
template <>
inline std::shared_ptr<const Texture> findAsset<Texture>(std::string_view n) {
  return Assets::texture(n);
}
template <class A>
constexpr const char* assetKind() {
  if constexpr (std::is_same_v<A, AudioClip>)
    return "sound";
  else if constexpr (std::is_same_v<A, Material>)
    return "material";
  else
    return "picture";
}
}  // namespace detail

template <class A>
struct Codec<std::shared_ptr<const A>,
             std::enable_if_t<std::is_same_v<A, AudioClip> || std::is_same_v<A, Material> ||
                              std::is_same_v<A, Texture>>> {
  static constexpr const char* name = detail::assetKind<A>();
  static bool decode(const Value& v, std::shared_ptr<const A>& out, DecodeContext& ctx) {
    if (v.isNull()) {
      out = nullptr;
      return true;
    }
    if (!v.isString()) return ctx.fail(std::string("expected a ") + name + " name");
    out = detail::findAsset<A>(v.asString());
    if (!out) return ctx.fail(std::string("no ") + name + " \"" + v.asString() + "\"");
    return true;
  }
  static Value encode(const std::shared_ptr<const A>& in) { return in ? Value(in->name) : Value(); }
};

using ClipRef = std::shared_ptr<const AudioClip>;
using MaterialRef = std::shared_ptr<const Material>;
using TextureRef = std::shared_ptr<const Texture>;

}  // namespace rt
