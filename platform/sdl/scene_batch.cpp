#include "platform/sdl/scene_batch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rt::desktop {

namespace {

bool sameMatrix(const Mat4& a, const Mat4& b) {
  return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

bool sameSurface(const Surface& a, const Surface& b) {
  return a.layer == b.layer && a.metres == b.metres && a.glow == b.glow;
}

void paint(const DrawItem& it, const MeshData& mesh, BatchVertex* out) {
  const Mat4& m = it.model;
  const Surface& s = it.surface;
  const float perMetre = s.metres > 0 ? 1.0f / s.metres : 1.0f;
  for (const MeshVertex& v : mesh.vertices) {
    Vec3 p = m.transformPoint(v.position);
    Vec3 nrm = (it.normal * v.normal).normalized();
    // Painted parts take the renderer's colour; glass, tyres and lamps keep their own.
    float k = v.tint;
    // Mapped in world space, flat on the ground and upright on walls, so that a texture keeps
    // its scale on boxes of any size and its windows line up with the floors (y from the
    // ground, downwards in the picture).
    float u = 0, w = 0;
    if (s.layer > 0) {
      float ax = std::fabs(nrm.x), ay = std::fabs(nrm.y), az = std::fabs(nrm.z);
      if (ay > 0.6f) {
        u = p.x;
        w = p.z;
      } else {
        u = ax > az ? p.z : p.x;
        w = -p.y;
      }
      u *= perMetre;
      w *= perMetre;
    }
    *out++ = {p.x,
              p.y,
              p.z,
              nrm.x,
              nrm.y,
              nrm.z,
              v.r * (1 - k + k * it.color.r),
              v.g * (1 - k + k * it.color.g),
              v.b * (1 - k + k * it.color.b),
              it.color.a,
              u,
              w,
              static_cast<float>(s.layer),
              std::max(s.glow, v.glow)};
  }
}

// Every bit of the value stirred into every bit of the result (splitmix64's finaliser).
uint64_t mixed(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// Below this many unused vertices, reclaiming them is not worth uploading everything again.
constexpr size_t kReclaimAbove = 1 << 16;

}  // namespace

void SceneBatch::build(const SceneCollector& scene, const MeshLibrary& meshes) {
  ++frame_;
  written.clear();
  rewritten = frame_ == 1;
  if (frame_ % 60 == 0) forgetUnseen();
  const auto& items = scene.items();
  size_t total = 0;
  size_t casting = 0;
  for (size_t n = 0; n < items.size(); ++n) {
    const size_t count = meshes.mesh(items[n].mesh).indices.size() / 3 * 3;
    total += count;
    if (n < scene.opaqueCount() && items[n].castsShadow) casting += count;
  }
  indices.resize(total + casting);
  uint32_t* shadow = indices.data() + total;
  uint32_t* out = indices.data();
  opaqueIndices = 0;
  moving_.clear();
  standingCasters = 0;
  for (size_t n = 0; n < items.size(); ++n) {
    if (n == scene.opaqueCount()) opaqueIndices = static_cast<size_t>(out - indices.data());
    const DrawItem& it = items[n];
    const MeshData& mesh = meshes.mesh(it.mesh);
    auto [at, added] = kept_.try_emplace(Key{it.renderer, it.mesh});
    Kept& k = at->second;
    if (added) {
      k.first = vertices.size();
      k.count = mesh.vertices.size();
      vertices.resize(vertices.size() + k.count);
    }
    if (added || !sameMatrix(k.model, it.model) || !(k.color == it.color) ||
        !sameSurface(k.surface, it.surface)) {
      paint(it, mesh, vertices.data() + k.first);
      k.model = it.model;
      k.color = it.color;
      k.surface = it.surface;
      k.changed = frame_;
      if (!rewritten) written.push_back({k.first, k.count});
    }
    k.seen = frame_;
    const auto base = static_cast<uint32_t>(k.first);
    const uint32_t* idx = mesh.indices.data();
    const size_t count = mesh.indices.size() / 3 * 3;
    // A mirrored item's triangles turn the other way round.
    const int second = it.mirrored ? 2 : 1, third = it.mirrored ? 1 : 2;
    uint32_t* from = out;
    for (size_t i = 0; i < count; i += 3) {
      *out++ = base + idx[i];
      *out++ = base + idx[i + second];
      *out++ = base + idx[i + third];
    }
    if (n < scene.opaqueCount() && it.castsShadow) {
      if (frame_ - k.changed < kStillAfterFrames) {
        moving_.insert(moving_.end(), from, out);
      } else {
        shadow = std::copy(from, out, shadow);
        // Summed, so the order they come in (near to far, which turning changes) does not count;
        // the vertices' place and the mirroring tell the items apart.
        standingCasters += mixed(static_cast<uint64_t>(k.first) * 2 + (it.mirrored ? 1 : 0));
      }
    }
  }
  std::copy(moving_.begin(), moving_.end(), shadow);
  movingShadowIndices = moving_.size();
  if (scene.opaqueCount() >= items.size()) opaqueIndices = total;
  drawnIndices = total;
  shadowIndices = casting;

  // Neighbouring ranges go up as one.
  std::sort(written.begin(), written.end(),
            [](const Range& a, const Range& b) { return a.first < b.first; });
  size_t merged = 0;
  for (const Range& r : written) {
    if (merged > 0 && written[merged - 1].first + written[merged - 1].count >= r.first) {
      Range& last = written[merged - 1];
      last.count = std::max(last.first + last.count, r.first + r.count) - last.first;
    } else {
      written[merged++] = r;
    }
  }
  written.resize(merged);
}

void SceneBatch::forgetUnseen() {
  size_t live = 0;
  for (auto at = kept_.begin(); at != kept_.end();) {
    if (frame_ - at->second.seen > kForgetAfterFrames) {
      unused_ += at->second.count;
      at = kept_.erase(at);
    } else {
      live += at->second.count;
      ++at;
    }
  }
  if (unused_ <= std::max(live, kReclaimAbove)) return;
  // Close the gaps: the kept items move down, in their old order, and everything goes up again.
  std::vector<std::pair<size_t, Kept*>> order;
  order.reserve(kept_.size());
  for (auto& [key, k] : kept_) order.push_back({k.first, &k});
  std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  size_t to = 0;
  for (auto& [from, k] : order) {
    std::memmove(vertices.data() + to, vertices.data() + from, k->count * sizeof(BatchVertex));
    k->first = to;
    to += k->count;
  }
  vertices.resize(to);
  unused_ = 0;
  rewritten = true;
}

}  // namespace rt::desktop
