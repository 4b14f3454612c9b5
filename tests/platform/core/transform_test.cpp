// World transforms are kept between changes; every change up the chain, and a new parent, must
// make them be worked out again. The reference works each one out afresh from the local values.
#include <gtest/gtest.h>

#include <random>

#include "platform/core/engine.h"

namespace rt::test {
namespace {

struct World {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
};

World afresh(const GameObject* o) {
  const Transform& t = o->transform();
  if (!o->parent()) return {t.localPosition(), t.localRotation(), t.localScale()};
  World p = afresh(o->parent());
  return {p.position + p.rotation * rt::scale(p.scale, t.localPosition()),
          (p.rotation * t.localRotation()).normalized(), rt::scale(p.scale, t.localScale())};
}

bool same(Vec3 a, Vec3 b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST(Transforms, KeptWorldValuesFollowEveryChangeUpTheChainAndEveryNewParent) {
  Engine engine;
  std::vector<GameObject*> objects;
  for (int i = 0; i < 8; ++i)
    objects.push_back(
        engine.createObject("o" + std::to_string(i), i ? objects[(i - 1) / 2] : nullptr));
  std::mt19937 rng(99);
  auto any = [&] {
    return objects[std::uniform_int_distribution<size_t>(0, objects.size() - 1)(rng)];
  };
  auto num = [&] { return std::uniform_real_distribution<float>(-3, 3)(rng); };
  for (int step = 0; step < 2000; ++step) {
    GameObject* o = any();
    switch (step % 6) {
      case 0:
        o->transform().setLocalPosition({num(), num(), num()});
        break;
      case 1:
        o->transform().setLocalEulerAngles({num() * 30, num() * 30, num() * 30});
        break;
      case 2:
        o->transform().setLocalScale({1 + num() / 4, 1 + num() / 4, 1 + num() / 4});
        break;
      case 3:
        o->setParent(any(), /*keepWorldPose=*/false);  // refused quietly when it would loop
        break;
      case 4:
        o->setParent(step % 12 == 4 ? nullptr : any(), /*keepWorldPose=*/true);
        break;
      default:
        o->transform().setPosition({num(), num(), num()});
        break;
    }
    // Read some of them (which keeps their world values) before the next change.
    for (GameObject* r : objects) {
      if (std::uniform_int_distribution<int>(0, 2)(rng)) continue;
      World want = afresh(r);
      ASSERT_TRUE(same(r->transform().position(), want.position)) << "step " << step;
      Quat q = r->transform().rotation();
      ASSERT_TRUE(q.x == want.rotation.x && q.y == want.rotation.y && q.z == want.rotation.z &&
                  q.w == want.rotation.w)
          << "step " << step;
      ASSERT_TRUE(same(r->transform().lossyScale(), want.scale)) << "step " << step;
    }
  }
}

}  // namespace
}  // namespace rt::test
