#include "platform/sdl/mesh.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"

namespace rt::desktop {

namespace {

struct Paint {
  float r = 1, g = 1, b = 1, tint = 1, glow = 0;
};
constexpr Paint kBody{1, 1, 1, 1};
constexpr Paint kGlass{0.16f, 0.2f, 0.26f, 0};
constexpr Paint kTyre{0.07f, 0.07f, 0.08f, 0};
constexpr Paint kHub{0.72f, 0.74f, 0.76f, 0};
constexpr Paint kTrim{0.12f, 0.12f, 0.13f, 0};
constexpr Paint kHeadlamp{1.0f, 0.96f, 0.78f, 0, 0.8f};
constexpr Paint kTailLamp{0.8f, 0.1f, 0.07f, 0, 0.35f};

class Builder {
 public:
  MeshData data;

  uint32_t vertex(Vec3 p, Vec3 n, Paint c) {
    data.vertices.push_back({p, n, c.r, c.g, c.b, c.tint, c.glow});
    return static_cast<uint32_t>(data.vertices.size() - 1);
  }
  void triangle(uint32_t a, uint32_t b, uint32_t c) {
    data.indices.insert(data.indices.end(), {a, b, c});
  }

  // A flat quad; the corners go around it in either order, `outward` picks the facing.
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, Paint paint) {
    Vec3 n = cross(b - a, c - a).normalized();
    if (dot(n, outward) < 0) {
      std::swap(b, d);
      n = -n;
    }
    uint32_t i = vertex(a, n, paint), j = vertex(b, n, paint), k = vertex(c, n, paint),
             l = vertex(d, n, paint);
    triangle(i, j, k);
    triangle(i, k, l);
  }

  // Eight corners: bottom face 0-3 and top face 4-7, each going round in the same direction.
  void hexahedron(const std::array<Vec3, 8>& p, Paint paint) {
    Vec3 centre{};
    for (auto& v : p) centre += v * 0.125f;
    auto face = [&](int a, int b, int c, int d) {
      Vec3 mid = (p[a] + p[b] + p[c] + p[d]) * 0.25f;
      quad(p[a], p[b], p[c], p[d], mid - centre, paint);
    };
    face(0, 1, 2, 3);
    face(4, 5, 6, 7);
    face(0, 1, 5, 4);
    face(1, 2, 6, 5);
    face(2, 3, 7, 6);
    face(3, 0, 4, 7);
  }

  void box(Vec3 lo, Vec3 hi, Paint paint) {
    hexahedron({Vec3{lo.x, lo.y, lo.z}, Vec3{hi.x, lo.y, lo.z}, Vec3{hi.x, lo.y, hi.z},
                Vec3{lo.x, lo.y, hi.z}, Vec3{lo.x, hi.y, lo.z}, Vec3{hi.x, hi.y, lo.z},
                Vec3{hi.x, hi.y, hi.z}, Vec3{lo.x, hi.y, hi.z}},
               paint);
  }

  // A disc facing `normal`, made of a fan around its centre; `u` and `v` span its radii.
  void disc(Vec3 centre, Vec3 u, Vec3 v, Vec3 normal, int segments, Paint paint) {
    uint32_t c = vertex(centre, normal, paint);
    uint32_t first = static_cast<uint32_t>(data.vertices.size());
    for (int i = 0; i < segments; ++i) {
      float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      vertex(centre + u * std::cos(a) + v * std::sin(a), normal, paint);
    }
    for (int i = 0; i < segments; ++i) {
      uint32_t a = first + static_cast<uint32_t>(i);
      uint32_t b = first + static_cast<uint32_t>((i + 1) % segments);
      orientedTriangle(c, a, b, normal);
    }
  }

  // A tube between two rings around an axis; radii along `u` and `v` may differ (an ellipse),
  // which keeps a car's wheels round once the car is scaled to its usual proportions.
  void tube(Vec3 from, Vec3 to, Vec3 u, Vec3 v, float radiusTo, int segments, Paint paint,
            bool caps) {
    Vec3 axis = to - from;
    uint32_t first = static_cast<uint32_t>(data.vertices.size());
    for (int i = 0; i < segments; ++i) {
      float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      Vec3 radial = u * std::cos(a) + v * std::sin(a);
      // Side normal of an elliptic (or conical) tube: perpendicular to the surface's tangents.
      Vec3 tangent = v * std::cos(a) - u * std::sin(a);
      Vec3 slope = (to + radial * radiusTo) - (from + radial);
      Vec3 n = cross(tangent, slope).normalized();
      if (dot(n, radial) < 0) n = -n;
      vertex(from + radial, n, paint);
      vertex(to + radial * radiusTo, n, paint);
    }
    for (int i = 0; i < segments; ++i) {
      uint32_t a = first + static_cast<uint32_t>(2 * i);
      uint32_t b = first + static_cast<uint32_t>(2 * ((i + 1) % segments));
      Vec3 out = data.vertices[a].normal + data.vertices[b].normal;
      orientedTriangle(a, b, b + 1, out);
      if (radiusTo > 0) orientedTriangle(a, b + 1, a + 1, out);  // a cone's tip needs one
    }
    if (caps) {
      Vec3 n = axis.normalized();
      disc(from, u, v, -n, segments, paint);
      if (radiusTo > 0) disc(to, u * radiusTo, v * radiusTo, n, segments, paint);
    }
  }

  void orientedTriangle(uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
    Vec3 pa = data.vertices[a].position, pb = data.vertices[b].position,
         pc = data.vertices[c].position;
    if (dot(cross(pb - pa, pc - pa), outward) < 0) std::swap(b, c);
    triangle(a, b, c);
  }
};

// Segments around a round shape, close up and far away.
int roundSegments(Detail d) {
  // Multiples of 4, so that every version reaches the unit cube's faces.
  return d == Detail::Full ? 16 : d == Detail::Coarse ? 8 : 4;
}

MeshData makeBox(Detail) {
  Builder b;
  b.box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, kBody);
  return b.data;
}

MeshData makePlane(Detail) {
  Builder b;
  b.quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, Vec3::up(), kBody);
  return b.data;
}

MeshData makeCylinder(Detail d) {
  Builder b;
  b.tube({0, -0.5f, 0}, {0, 0.5f, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, 1.0f, roundSegments(d), kBody,
         true);
  return b.data;
}

MeshData makeCone(Detail d) {
  Builder b;
  b.tube({0, -0.5f, 0}, {0, 0.5f, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, 0.0f, roundSegments(d), kBody,
         true);
  return b.data;
}

// Flat signs: an 8- or 3-sided plate facing -Z (the way a sign faces the driver it is for),
// the octagon with a flat top and bottom, the triangle with a corner up.
MeshData makePlate(int sides, float turn) {
  Builder b;
  Vec3 u{std::sin(turn) * 0.5f, std::cos(turn) * 0.5f, 0},
      v{std::cos(turn) * 0.5f, -std::sin(turn) * 0.5f, 0};
  b.tube({0, 0, -0.5f}, {0, 0, 0.5f}, u, v, 1.0f, sides, kBody, true);
  fitUnitCube(b.data);
  return b.data;
}

MeshData makeOctagon(Detail) {
  return makePlate(8, kPi / 8);
}

MeshData makeTriangle(Detail) {
  return makePlate(3, 0);
}

MeshData makeSphere(Detail d) {
  Builder b;
  // A speck is an octahedron.
  const int slices = roundSegments(d), stacks = d == Detail::Speck ? 2 : slices / 2 + 2;
  for (int i = 0; i <= stacks; ++i) {
    float phi = kPi * static_cast<float>(i) / stacks;
    for (int j = 0; j <= slices; ++j) {
      float theta = 2 * kPi * static_cast<float>(j) / slices;
      Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
      b.vertex(n * 0.5f, n, kBody);
    }
  }
  for (int i = 0; i < stacks; ++i)
    for (int j = 0; j < slices; ++j) {
      uint32_t a = static_cast<uint32_t>(i * (slices + 1) + j);
      uint32_t c = a + static_cast<uint32_t>(slices + 1);
      Vec3 out = b.data.vertices[a].normal + b.data.vertices[c + 1].normal;
      if (i != 0) b.orientedTriangle(a, a + 1, c + 1, out);
      if (i != stacks - 1) b.orientedTriangle(a, c + 1, c, out);
    }
  return b.data;
}

// A flat arrow pointing forward (+Z), as painted on a road or floating over a route.
MeshData makeArrow(Detail) {
  Builder b;
  const float y0 = -0.5f, y1 = 0.5f;
  const float shaftHalf = 0.2f, neck = 0.05f;
  b.box({-shaftHalf, y0, -0.5f}, {shaftHalf, y1, neck}, kBody);
  // The head: a triangular prism.
  Vec3 l0{-0.5f, y0, neck}, r0{0.5f, y0, neck}, t0{0, y0, 0.5f};
  Vec3 l1{-0.5f, y1, neck}, r1{0.5f, y1, neck}, t1{0, y1, 0.5f};
  auto tri = [&](Vec3 p, Vec3 q, Vec3 r, Vec3 n) {
    uint32_t i = b.vertex(p, n, kBody), j = b.vertex(q, n, kBody), k = b.vertex(r, n, kBody);
    b.orientedTriangle(i, j, k, n);
  };
  tri(l1, r1, t1, Vec3::up());
  tri(l0, r0, t0, -Vec3::up());
  b.quad(l0, r0, r1, l1, -Vec3::forward(), kBody);
  b.quad(r0, t0, t1, r1, Vec3{1, 0, 1}, kBody);
  b.quad(t0, l0, l1, t1, Vec3{-1, 0, 1}, kBody);
  return b.data;
}

// A wheel rolling about X: a dark tyre with a light hub on both faces.
MeshData makeWheel(Detail d) {
  Builder b;
  Vec3 u{0, 0.5f, 0}, v{0, 0, 0.5f};
  b.tube({-0.5f, 0, 0}, {0.5f, 0, 0}, u, v, 1.0f, roundSegments(d), kTyre, true);
  for (float side : {-1.0f, 1.0f}) {
    Vec3 n{side, 0, 0};
    b.disc({side * 0.501f, 0, 0}, u * 0.6f, v * 0.6f, n, roundSegments(d), kHub);
  }
  fitUnitCube(b.data);
  return b.data;
}

// A small saloon, modelled in metres for a 1.8 x 1.2 x 4 m car and then fitted to the unit cube:
// scaled back to those proportions by the renderer's size, its wheels come out round.
MeshData makeCar(Detail d) {
  Builder b;
  const float halfW = 0.9f, halfL = 2.0f, bottom = -0.6f;
  // Lower body, a little narrower than the wheels' outer faces and a little shorter than the
  // bumpers, so that nothing shares a face with it (shared faces flicker).
  const float bodyL = 1.96f;
  // A tiny car has its bumpers in its body; a speck of one its wheels too.
  if (d == Detail::Speck)
    b.box({-0.86f, bottom, -halfL}, {0.86f, 0.06f, halfL}, kBody);
  else if (d == Detail::Tiny)
    b.box({-0.86f, -0.47f, -halfL}, {0.86f, 0.06f, halfL}, kBody);
  else
    b.box({-0.86f, -0.44f, -bodyL}, {0.86f, 0.06f, bodyL}, kBody);
  // Cabin: a glass frustum with a painted roof.
  b.hexahedron({Vec3{-0.8f, 0.06f, -1.05f}, Vec3{0.8f, 0.06f, -1.05f}, Vec3{0.8f, 0.06f, 0.8f},
                Vec3{-0.8f, 0.06f, 0.8f}, Vec3{-0.68f, 0.52f, -0.72f}, Vec3{0.68f, 0.52f, -0.72f},
                Vec3{0.68f, 0.52f, 0.36f}, Vec3{-0.68f, 0.52f, 0.36f}},
               kGlass);
  b.box({-0.7f, 0.52f, -0.76f}, {0.7f, 0.6f, 0.4f}, kBody);
  // Door mirrors at the front of the cabin, inside the body's width so the car keeps its size;
  // on a car a few dozen pixels long they would be a pixel or two.
  if (d == Detail::Full)
    for (float side : {-1.0f, 1.0f}) {
      float x0 = side * 0.78f, x1 = side * 0.9f;
      b.box({std::min(x0, x1), 0.1f, 0.6f}, {std::max(x0, x1), 0.22f, 0.7f}, kBody);
      b.box({std::min(x0, x1) + 0.01f, 0.115f, 0.595f}, {std::max(x0, x1) - 0.01f, 0.205f, 0.6f},
            kGlass);
    }
  // Bumpers, and lamps standing just proud of the body (too small to see on a speck of a car).
  for (float end : {-1.0f, 1.0f}) {
    if (d == Detail::Tiny || d == Detail::Speck) continue;
    b.box({-0.88f, -0.47f, std::min(end * bodyL, end * halfL)},
          {0.88f, -0.3f, std::max(end * bodyL, end * halfL)}, kTrim);
    float z0 = end * (bodyL - 0.01f), z1 = end * (bodyL + 0.015f);
    for (float side : {-1.0f, 1.0f}) {
      float x0 = side * 0.45f, x1 = side * 0.75f;
      b.box({std::min(x0, x1), -0.17f, std::min(z0, z1)},
            {std::max(x0, x1), -0.03f, std::max(z0, z1)}, end > 0 ? kHeadlamp : kTailLamp);
    }
  }
  if (d == Detail::Speck) {  // no wheels: its body reaches the ground
    fitUnitCube(b.data);
    return b.data;
  }
  // Wheels: radius 0.33 m, 0.24 m wide, flush with the body's sides.
  const float radius = 0.33f, width = 0.24f;
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f}) {
      Vec3 c{sx * (halfW - width * 0.5f), bottom + radius, sz * 1.3f};
      Vec3 u{0, radius, 0}, v{0, 0, radius};
      const int around = d == Detail::Full ? 16 : d == Detail::Coarse ? 8 : 4;
      // From the inner face out. The inner face, towards the body, shows only from under the
      // car: the coarser wheels leave it out.
      const Vec3 inner = c - Vec3{sx * width * 0.5f, 0, 0},
                 outer = c + Vec3{sx * width * 0.5f, 0, 0};
      b.tube(inner, outer, u, v, 1.0f, around, kTyre, d == Detail::Full);
      if (d != Detail::Full) b.disc(outer, u, v, {sx, 0, 0}, around, kTyre);
      if (d == Detail::Tiny) continue;
      Vec3 face = c + Vec3{sx * (width * 0.5f + 0.002f), 0, 0};
      b.disc(face, u * 0.55f, v * 0.55f, {sx, 0, 0}, around, kHub);
    }
  fitUnitCube(b.data);
  return b.data;
}

struct Named {
  const char* name;
  MeshData (*make)(Detail);
  bool round;  // has a coarser version for far away
};
constexpr Named kBuiltins[] = {
    {"box", makeBox, false},         {"cylinder", makeCylinder, true},
    {"sphere", makeSphere, true},    {"plane", makePlane, false},
    {"car", makeCar, true},          {"wheel", makeWheel, true},
    {"octagon", makeOctagon, false}, {"triangle", makeTriangle, false},
    {"cone", makeCone, true},        {"arrow", makeArrow, false},
};

}  // namespace

bool isBuiltinMesh(std::string_view name) {
  for (auto& b : kBuiltins)
    if (name == b.name) return true;
  return false;
}

MeshData builtinMesh(std::string_view name, Detail detail) {
  for (auto& b : kBuiltins)
    if (name == b.name) return b.make(detail);
  assert(false && "not a built-in mesh");
  return makeBox(detail);
}

void fitUnitCube(MeshData& mesh) {
  if (mesh.vertices.empty()) return;
  Vec3 lo = mesh.vertices[0].position, hi = lo;
  for (auto& v : mesh.vertices) {
    lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
    hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
  }
  Vec3 centre = (lo + hi) * 0.5f, ext = hi - lo;
  auto inv = [](float e) { return e > 1e-9f ? 1.0f / e : 1.0f; };
  Vec3 k{inv(ext.x), inv(ext.y), inv(ext.z)};
  for (auto& v : mesh.vertices) {
    v.position = scale(v.position - centre, k);
    // Normals follow the inverse scale; a flat axis keeps its normals as they were.
    v.normal = scale(v.normal, {ext.x > 1e-9f ? ext.x : 1, ext.y > 1e-9f ? ext.y : 1,
                                ext.z > 1e-9f ? ext.z : 1})
                   .normalized();
  }
}

bool readObj(const std::filesystem::path& file, MeshData& out, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = file.string() + ": cannot be read";
    return false;
  }
  std::vector<Vec3> positions, normals;
  struct Corner {
    int v, n;
  };
  std::vector<std::vector<Corner>> faces;
  std::string line;
  int lineNo = 0;
  constexpr size_t kMaxVertices = 1 << 20;
  auto fail = [&](const std::string& why) {
    error = file.string() + ":" + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream s(line);
    std::string tag;
    if (!(s >> tag) || tag[0] == '#') continue;
    if (tag == "v" || tag == "vn") {
      Vec3 p;
      if (!(s >> p.x >> p.y >> p.z) || !std::isfinite(p.x) || !std::isfinite(p.y) ||
          !std::isfinite(p.z))
        return fail("expected three numbers");
      (tag == "v" ? positions : normals).push_back({-p.x, p.y, p.z});
      if (positions.size() > kMaxVertices) return fail("more than a million vertices");
    } else if (tag == "f") {
      std::vector<Corner> face;
      std::string corner;
      while (s >> corner) {
        int idx[3] = {0, 0, 0};
        int part = 0;
        std::string num;
        for (size_t i = 0; i <= corner.size(); ++i) {
          if (i == corner.size() || corner[i] == '/') {
            if (!num.empty()) {
              try {
                idx[part] = std::stoi(num);
              } catch (...) {
                return fail("bad index \"" + corner + "\"");
              }
            }
            num.clear();
            if (++part > 2) break;
          } else {
            num += corner[i];
          }
        }
        auto resolve = [](int i, size_t count) {
          return i < 0 ? static_cast<int>(count) + i : i - 1;
        };
        int v = resolve(idx[0], positions.size());
        int n = idx[2] == 0 ? -1 : resolve(idx[2], normals.size());
        if (idx[0] == 0 || v < 0 || v >= static_cast<int>(positions.size()))
          return fail("face names a vertex that does not exist");
        if (idx[2] != 0 && (n < 0 || n >= static_cast<int>(normals.size())))
          return fail("face names a normal that does not exist");
        face.push_back({v, n});
      }
      if (face.size() < 3) return fail("a face needs three corners");
      faces.push_back(std::move(face));
    }
    // Texture coordinates, groups, materials and smoothing are not used.
  }
  if (faces.empty()) {
    error = file.string() + ": no faces";
    return false;
  }
  out = MeshData{};
  for (auto& face : faces) {
    // Mirroring X turned the file's counter-clockwise faces clockwise: walk them backwards.
    std::vector<Corner> f(face.rbegin(), face.rend());
    Vec3 flat = cross(positions[f[1].v] - positions[f[0].v], positions[f[2].v] - positions[f[0].v])
                    .normalized();
    uint32_t base = static_cast<uint32_t>(out.vertices.size());
    for (auto& c : f) {
      Vec3 n = c.n >= 0 ? normals[c.n].normalized() : flat;
      out.vertices.push_back({positions[c.v], n, 1, 1, 1, 1});
    }
    for (uint32_t i = 1; i + 1 < f.size(); ++i)
      out.indices.insert(out.indices.end(), {base, base + i, base + i + 1});
  }
  fitUnitCube(out);
  return true;
}

int MeshLibrary::idOf(const std::string& name) {
  auto it = ids_.find(name);
  if (it != ids_.end()) return it->second;
  auto mesh = std::make_unique<MeshData>();
  if (isBuiltinMesh(name)) {
    *mesh = builtinMesh(name);
  } else {
    std::string error;
    bool ok = false;
    if (std::filesystem::path(name).extension() == ".obj")
      ok = readObj(assetDir_ / name, *mesh, error);
    else
      error = "not a built-in mesh and not an .obj file";
    if (!ok) {
      Log::error("mesh \"" + name + "\": " + error + "; drawn as a box");
      *mesh = builtinMesh("box");
    }
  }
  int id = static_cast<int>(meshes_.size());
  meshes_.push_back(std::move(mesh));
  variants_.push_back({id, id, id, id});
  ids_.emplace(name, id);
  for (auto& b : kBuiltins) {
    if (name != b.name || !b.round) continue;
    for (Detail d : {Detail::Coarse, Detail::Tiny, Detail::Speck}) {
      int v = static_cast<int>(meshes_.size());
      meshes_.push_back(std::make_unique<MeshData>(b.make(d)));
      variants_.push_back({v, v, v, v});
      variants_[id][static_cast<int>(d)] = v;
    }
  }
  return id;
}

}  // namespace rt::desktop
