// Meshes as vertex data, before any GPU sees them: the built-in shapes the scenes name ("box",
// "car", ...) and small Wavefront OBJ files from assets/. Every mesh fits the unit cube centred
// on the origin, so a Renderer's size is the drawn extent.
//
// Winding: for each triangle (a, b, c), cross(b - a, c - a) points out of the surface.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"

namespace rt::desktop {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  // rgb: the vertex's own colour; a: how much of the renderer's colour replaces it (1 for
  // painted bodywork, 0 for glass, tyres and lamps, which keep their colour on any car).
  float r = 1, g = 1, b = 1, tint = 1;
  float glow = 0;  // 1 for a lamp that shines by itself
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
};

// Round shapes come in four versions: full, coarse for when they cover a few dozen pixels, tiny
// for a dozen or two, and specks for a few.
enum class Detail { Full, Coarse, Tiny, Speck };

// The names a Renderer may use without a file.
bool isBuiltinMesh(std::string_view name);
// An unknown name is a programmer's mistake.
MeshData builtinMesh(std::string_view name, Detail detail = Detail::Full);

// Reads an OBJ file (v, vn and f lines; polygons are fanned). Models are authored right-handed,
// so X is mirrored into the game's left-handed world. Returns false with `error` set ("file:line:
// why") on a file that cannot be read or makes no sense.
bool readObj(const std::filesystem::path& file, MeshData& out, std::string& error);

// Meshes by renderer name, each made once. A name that is neither built in nor a readable OBJ
// under the asset folder is logged once and drawn as a box, so a typo shows rather than vanishes.
class MeshLibrary {
 public:
  explicit MeshLibrary(std::filesystem::path assetDir) : assetDir_(std::move(assetDir)) {}
  // A small stable number per distinct mesh name, for batching.
  int idOf(const std::string& name);
  // A simpler version of a mesh, or the mesh itself when it has none.
  int variant(int id, Detail detail) const { return variants_[id][static_cast<int>(detail)]; }
  const MeshData& mesh(int id) const { return *meshes_[id]; }
  size_t size() const { return meshes_.size(); }

 private:
  std::filesystem::path assetDir_;
  std::unordered_map<std::string, int> ids_;
  std::vector<std::unique_ptr<MeshData>> meshes_;
  std::vector<std::array<int, 4>> variants_;
};

// Scales and centres a mesh into the unit cube (a flat axis stays flat).
void fitUnitCube(MeshData& mesh);

}  // namespace rt::desktop
