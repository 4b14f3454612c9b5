#include "platform/sdl/scene_batch.h"

namespace rt::desktop {

void SceneBatch::build(const SceneCollector& scene, const MeshLibrary& meshes) {
  vertices.clear();
  indices.clear();
  opaqueIndices = 0;
  const auto& items = scene.items();
  for (size_t n = 0; n < items.size(); ++n) {
    if (n == scene.opaqueCount()) opaqueIndices = indices.size();
    const DrawItem& it = items[n];
    const MeshData& mesh = meshes.mesh(it.mesh);
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    const Mat4& m = it.model;
    for (const MeshVertex& v : mesh.vertices) {
      Vec3 p = m.transformPoint(v.position);
      Vec3 nrm = (it.normal * v.normal).normalized();
      // Painted parts take the renderer's colour; glass, tyres and lamps keep their own.
      float k = v.tint;
      vertices.push_back({p.x, p.y, p.z, nrm.x, nrm.y, nrm.z, v.r * (1 - k + k * it.color.r),
                          v.g * (1 - k + k * it.color.g), v.b * (1 - k + k * it.color.b),
                          it.color.a});
    }
    const auto& idx = mesh.indices;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      indices.push_back(base + idx[i]);
      indices.push_back(base + idx[it.mirrored ? i + 2 : i + 1]);
      indices.push_back(base + idx[it.mirrored ? i + 1 : i + 2]);
    }
  }
  if (scene.opaqueCount() >= items.size()) opaqueIndices = indices.size();
}

}  // namespace rt::desktop
