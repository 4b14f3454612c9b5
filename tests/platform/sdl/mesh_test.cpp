// The meshes the scenes name: each fits the unit cube, is closed under its own indices, and faces
// outwards, so back-face culling never eats a visible face.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/core/log.h"
#include "platform/sdl/mesh.h"

namespace rt::desktop {
namespace {

struct Shape {
  const char* name;
  bool convex;  // every face looks away from the centre
};
// GoogleTest finds this by argument lookup and uses it to print the parameter, so a failing case
// shows "box" and not the raw bytes of the struct.
void PrintTo(const Shape& s, std::ostream* os) {
  *os << s.name;
}

class BuiltinMesh : public ::testing::TestWithParam<Shape> {};

void checkShape(const Shape& shape, Detail detail);

TEST_P(BuiltinMesh, FitsTheUnitCubeAndFacesOutwards) {
  for (Detail d : {Detail::Full, Detail::Coarse, Detail::Tiny, Detail::Speck})
    checkShape(GetParam(), d);
}

// The checks live in a plain function because a failed ASSERT returns from the function it stands
// in: one bad detail level ends here, and the loop in the test still goes on to the next.
void checkShape(const Shape& shape, Detail detail) {
  const char* name = shape.name;
  SCOPED_TRACE(detail == Detail::Full     ? "full detail"
               : detail == Detail::Coarse ? "coarse"
               : detail == Detail::Tiny   ? "tiny"
                                          : "speck");
  MeshData m = builtinMesh(name, detail);
  ASSERT_FALSE(m.indices.empty());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  // The bounds start inside out, so the first vertex replaces all six values and the rest can only
  // widen them.
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (auto& v : m.vertices) {
    lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
    hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    EXPECT_NEAR(v.normal.length(), 1.0f, 1e-3f);
  }
  // Made a string so that == compares the letters; on two const char* it would compare addresses.
  const bool flat = std::string(name) == "plane";
  // The low sides are negated so that all four are expected to be +0.5.
  for (float e : {hi.x, -lo.x, hi.z, -lo.z}) EXPECT_NEAR(e, 0.5f, 1e-4f);
  if (flat) {
    // A flat mesh has no height to fill, so just its thickness is checked, not the height at which
    // it lies.
    EXPECT_NEAR(hi.y - lo.y, 0.0f, 1e-6f);
  } else {
    EXPECT_NEAR(hi.y, 0.5f, 1e-4f);
    EXPECT_NEAR(lo.y, -0.5f, 1e-4f);
  }
  // Outward: a triangle's winding agrees with its vertices' normals, and on a convex shape it
  // looks away from the centre.
  size_t inward = 0, backwards = 0;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    ASSERT_LT(m.indices[i + 2], m.vertices.size());
    const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                     &c = m.vertices[m.indices[i + 2]];
    // The cross product points to the side the winding faces, and its length is twice the
    // triangle's area, so a zero length means two corners coincide or all three lie on a line.
    Vec3 n = cross(b.position - a.position, c.position - a.position);
    ASSERT_GT(n.length(), 0.0f) << name << ": degenerate triangle " << i / 3;
    // The three normals are summed because on a rounded shape each corner has its own; their sum
    // stands for the face as a whole.
    if (dot(n, a.normal + b.normal + c.normal) <= 0) ++backwards;
    Vec3 middle = (a.position + b.position + c.position) / 3.0f;
    // The middle doubles as the direction from the origin, which the bounds above put at the
    // centre of the shape. On the +X side of a box it has x = 0.5, so an outward n gives a
    // positive dot.
    if (shape.convex && dot(n, middle) <= 0) ++inward;
  }
  EXPECT_EQ(backwards, 0u) << name;
  EXPECT_EQ(inward, 0u) << name;
}

INSTANTIATE_TEST_SUITE_P(Meshes, BuiltinMesh,
                         ::testing::Values(Shape{"box", true}, Shape{"cylinder", true},
                                           Shape{"sphere", true}, Shape{"plane", false},
                                           Shape{"car", false}, Shape{"wheel", false},
                                           Shape{"cone", true}, Shape{"arrow", false},
                                           Shape{"octagon", true}, Shape{"triangle", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// An OBJ file that lives as long as this object. The name is built from the seed and the test's
// name, so two alive at once in one test would share a path; the loop over broken files works
// because each is gone before the next is made.
struct ObjFile {
  std::filesystem::path path;
  explicit ObjFile(const std::string& text) {
    path = std::filesystem::temp_directory_path() /
           ("roadtest-mesh-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".obj");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before readObj opens it.
    std::ofstream(path) << text;
  }
  ~ObjFile() { std::filesystem::remove(path); }
};

TEST(ObjMesh, AQuadIsFannedMirroredAndFitted) {
  // A 2 x 4 quad in the XY plane, facing +Z in the file's right-handed world.
  ObjFile f("# quad\nv 0 0 0\nv 2 0 0\nv 2 4 0\nv 0 4 0\nvn 0 0 1\nf 1//1 2//1 3//1 4//1\n");
  MeshData m;
  std::string error;
  ASSERT_TRUE(readObj(f.path, m, error)) << error;
  // Four corners fanned from one give two triangles, hence six indices.
  ASSERT_EQ(m.indices.size(), 6u);
  for (auto& v : m.vertices) {
    EXPECT_LE(std::fabs(v.position.x), 0.5f + 1e-5f);
    EXPECT_LE(std::fabs(v.position.y), 0.5f + 1e-5f);
  }
  // Mirrored into the left-handed world the face still faces +Z, and its winding agrees.
  for (size_t i = 0; i < 6; i += 3) {
    const auto &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
               &c = m.vertices[m.indices[i + 2]];
    EXPECT_GT(dot(cross(b.position - a.position, c.position - a.position), a.normal), 0);
    EXPECT_NEAR(a.normal.z, 1.0f, 1e-5f);
  }
}

TEST(ObjMesh, BrokenFilesSayWhereAndWhy) {
  // A fragment that starts with ":3:" pins the line number as well as the reason. The last case
  // has none, since a lack of faces belongs to no single line.
  struct Case {
    const char* text;
    const char* fragment;
  } cases[] = {
      {"v 0 0 0\nv 1 0 0\nf 1 2 3\n", ":3: face names a vertex that does not exist"},
      {"v 0 0\n", ":1: expected three numbers"},
      {"v 0 0 0\nv 1 0 0\nf 1 2\n", ":3: a face needs three corners"},
      {"v 0 0 0\n", "no faces"},
  };
  for (auto& c : cases) {
    ObjFile f(c.text);
    MeshData m;
    std::string error;
    EXPECT_FALSE(readObj(f.path, m, error)) << c.text;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
}

TEST(MeshLibrary, AnUnknownMeshIsLoggedOnceAndDrawnAsABox) {
  LogCapture log;
  MeshLibrary lib(std::filesystem::temp_directory_path());
  // The unknown name gets an id of its own, apart from the box's, and asking again gives the same
  // id without a second log line.
  int a = lib.idOf("tractor"), b = lib.idOf("tractor"), box = lib.idOf("box");
  EXPECT_EQ(a, b);
  EXPECT_NE(a, box);
  EXPECT_EQ(lib.mesh(a).indices.size(), lib.mesh(box).indices.size());
  EXPECT_EQ(log.count("mesh \"tractor\"", LogLevel::Error), 1u);
  lib.idOf("signs/missing.obj");
  EXPECT_TRUE(log.contains("signs/missing.obj", LogLevel::Error));
}

}  // namespace
}  // namespace rt::desktop
