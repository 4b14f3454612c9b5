/*
 * Answers lookups by name from one process-wide catalogue, filled from JSON on the first lookup or
 * on a reload. load() empties the catalogue and then merges file after file through loadFile(), so
 * a later file's entry replaces an earlier one of the same name. Assets are handed out as shared
 * pointers: one held across a reload stays valid but is no longer the catalogue's object.
 */
#include "platform/core/assets.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/json_read.h"
#include "platform/core/log.h"

namespace rt {

std::filesystem::path defaultAssetDir() {
  static const std::filesystem::path dir = [] {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
      std::filesystem::path installed =
          exe.parent_path().parent_path() / "share" / "roadtest" / "assets";
      // Asks for the file, not just the folder, so a share folder without a catalogue falls
      // through to the build's own path.
      if (std::filesystem::exists(installed / "assets.json", ec)) return installed;
    }
    return std::filesystem::path(ROADTEST_ASSET_DIR);
  }();
  return dir;
}

namespace {
struct Catalogue {
  bool loaded = false;
  // std::less<> lets find() take a string_view without building a std::string.
  std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips;
  std::map<std::string, std::shared_ptr<const Material>, std::less<>> materials;
  std::map<std::string, std::shared_ptr<const Texture>, std::less<>> textures;
};
Catalogue& cat() {
  static Catalogue c;
  return c;
}

Color colorFrom(const nlohmann::json& j, Color def) {
  // A colour needs three numbers, and alpha defaults to 1. A non-number among them throws, which
  // loadFile() catches.
  if (!j.is_array() || j.size() < 3) return def;
  Color c;
  c.r = j[0].get<float>();
  c.g = j[1].get<float>();
  c.b = j[2].get<float>();
  c.a = j.size() > 3 ? j[3].get<float>() : 1.0f;
  return c;
}

void loadFile(const std::filesystem::path& path);

void load() {
  auto& c = cat();
  // Assigned in place, because lookup() already holds a reference to one of these maps when it
  // triggers the load.
  c = Catalogue{};
  // Set before reading, so a missing or broken catalogue is not read again at each lookup.
  c.loaded = true;
  auto dir = Engine::exists() ? Engine::get().assetDir() : defaultAssetDir();
  // assets.json, then every file of assets/catalogue/ in name order (one per subsystem).
  std::vector<std::filesystem::path> files{dir / "assets.json"};
  std::error_code ec;
  std::vector<std::filesystem::path> extra;
  for (auto& e : std::filesystem::directory_iterator(dir / "catalogue", ec))
    if (e.path().extension() == ".json") extra.push_back(e.path());
  // Directory order is unspecified; sorting makes it predictable which file wins a shared name.
  std::sort(extra.begin(), extra.end());
  files.insert(files.end(), extra.begin(), extra.end());
  for (auto& path : files) loadFile(path);
}

void loadFile(const std::filesystem::path& path) {
  auto& c = cat();
  std::error_code missing;
  if (!std::filesystem::exists(path, missing)) return;
  nlohmann::json j;
  std::string error;
  if (!parseJsonFile(path, j, error)) {
    Log::error(error);
    return;
  }
  try {
    // Kept in a named variable because items() refers to it for the whole loop.
    const nlohmann::json clipsList = j.value("clips", nlohmann::json::object());
    for (auto& [name, v] : clipsList.items()) {
      auto a = std::make_shared<AudioClip>();
      a->name = name;
      a->length = v.value("length", 1.0f);
      a->file = v.value("file", "");
      a->synth = v.value("synth", "");
      c.clips[name] = a;
    }
    const nlohmann::json materialsList = j.value("materials", nlohmann::json::object());
    for (auto& [name, v] : materialsList.items()) {
      auto m = std::make_shared<Material>();
      m->name = name;
      m->color = colorFrom(v.value("color", nlohmann::json()), Color::white());
      // Without a second colour the material is plain: both are the first.
      m->color2 = colorFrom(v.value("color2", nlohmann::json()), m->color);
      c.materials[name] = m;
    }
    const nlohmann::json texturesList = j.value("textures", nlohmann::json::object());
    for (auto& [name, v] : texturesList.items()) {
      auto t = std::make_shared<Texture>();
      t->name = name;
      t->file = v.is_string() ? v.get<std::string>() : v.value("file", "");
      c.textures[name] = t;
    }
  } catch (const nlohmann::json::exception& e) {
    // Entries stored before the bad one stay; the rest of this file is skipped.
    Log::error(path.string() + ": " + e.what());
  }
}

template <class M>
auto lookup(M& m, std::string_view name) -> typename M::mapped_type {
  if (!cat().loaded) load();
  auto it = m.find(name);
  return it == m.end() ? nullptr : it->second;
}
}  // namespace

std::shared_ptr<const AudioClip> Assets::clip(std::string_view n) {
  return lookup(cat().clips, n);
}
std::shared_ptr<const Material> Assets::material(std::string_view n) {
  return lookup(cat().materials, n);
}
std::shared_ptr<const Texture> Assets::texture(std::string_view n) {
  return lookup(cat().textures, n);
}
void Assets::reload() {
  load();
}

}  // namespace rt
