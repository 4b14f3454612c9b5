// The engine's index of components by class against the plain answer: a walk over every object
// in creation order with the language's own cast. Scripts churn the scene from inside the frame
// (per-frame calls, starts, enables and disables, destroys) and the two must agree after every
// change, including inside the hooks that the change itself sets off.
#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "platform/bodies/bodies.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "probe.h"

namespace rt::test {
namespace {

// A registered pair whose record names Component, not the class in between: the index must still
// count a IndexLeaf as a IndexMiddle, by the cast.
class IndexMiddle : public Component {};
class IndexLeaf : public IndexMiddle {};
// Nobody registers these two.
class Marker : public Component {};
class SubMarker : public Marker {};

template <class T>
std::vector<T*> scanAll(const Engine& engine, bool includeHidden) {
  std::vector<T*> out;
  for (auto& o : engine.objects()) {
    if (!includeHidden && !o->live()) continue;
    for (auto& c : o->components())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
::testing::AssertionResult agreesFor(const Engine& engine, const char* name) {
  for (bool hidden : {false, true}) {
    std::vector<T*> want = scanAll<T>(engine, hidden);
    T* first = engine.findFirst<T>(hidden);
    T* wantFirst = want.empty() ? nullptr : want.front();
    if (first != wantFirst)
      return ::testing::AssertionFailure()
             << "first " << name << (hidden ? " (hidden too)" : "") << " differs from the scan";
    if (engine.findAll<T>(hidden) != want)
      return ::testing::AssertionFailure()
             << "all " << name << (hidden ? " (hidden too)" : "") << " differ from the scan";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult agrees(const Engine& engine) {
  for (auto r :
       {agreesFor<IndexMiddle>(engine, "IndexMiddle"), agreesFor<IndexLeaf>(engine, "IndexLeaf"),
        agreesFor<Marker>(engine, "Marker"), agreesFor<SubMarker>(engine, "SubMarker"),
        agreesFor<Probe>(engine, "Probe"), agreesFor<Collider>(engine, "Collider"),
        agreesFor<BoxCollider>(engine, "BoxCollider")})
    if (!r) return r;
  if (engine.findFirst(typeOf<Collider>()) != engine.findFirst<Collider>())
    return ::testing::AssertionFailure() << "the lookup by record differs for Collider";
  return ::testing::AssertionSuccess();
}

int gMismatches = 0;

// Checks from inside the hooks, where the engine is half way through a change.
class Watcher : public Component {
 public:
  void onEnable() override { check(); }
  void onDisable() override { check(); }
  void onDestroy() override { check(); }
  static void check() {
    if (!agrees(Engine::get())) ++gMismatches;
  }
};

// Every frame, a few random changes to the scene, each followed by a comparison.
class Churner : public Component {
 public:
  std::mt19937 rng{1234};
  std::vector<Handle<GameObject>> made;
  int changes = 0;

  void update() override {
    for (int i = 0; i < 6; ++i) {
      change();
      ++changes;
      Watcher::check();
    }
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  GameObject* anyMade() {
    std::erase_if(made, [](const Handle<GameObject>& h) { return !h; });
    return made.empty() ? nullptr
                        : made[static_cast<size_t>(pick(static_cast<int>(made.size())))].get();
  }

  void addSome(GameObject* o) {
    switch (pick(7)) {
      case 0:
        o->addComponent<IndexLeaf>();
        break;
      case 1:
        o->addComponent<IndexMiddle>();
        break;
      case 2:
        o->addComponent<Marker>();
        break;
      case 3:
        o->addComponent<SubMarker>();
        break;
      case 4:
        o->addComponent<Probe>()->label = "churn";
        break;
      case 5:
        o->addComponent<BoxCollider>();
        break;
      default:
        o->addComponent<Watcher>();
        break;
    }
  }

  void change() {
    GameObject* o = anyMade();
    switch (o ? pick(11) : 0) {
      case 0:
      case 1:
      case 2: {  // a new object, sometimes hidden, sometimes under another
        GameObject* parent = o && pick(2) ? o : nullptr;
        GameObject* n = Engine::get().createObject("n", parent);
        if (pick(3) == 0) n->setActive(false);
        addSome(n);
        if (pick(2)) addSome(n);
        made.emplace_back(n);
        break;
      }
      case 3:  // a component added later to an older object
        addSome(o);
        break;
      case 4:
      case 5:
      case 6:
        o->setActive(!o->activeSelf());
        break;
      case 7:  // moved under another object, or to the top
        if (GameObject* p = anyMade(); p && pick(2))
          o->setParent(p);
        else
          o->setParent(nullptr);
        break;
      case 8:
        Engine::get().destroy(o);
        break;
      case 9:
        if (!o->components().empty())
          Engine::get().destroy(
              o->components()[static_cast<size_t>(pick(static_cast<int>(o->components().size())))]
                  .get());
        break;
      default:
        if (!o->components().empty()) o->components().front()->setEnabled(pick(2));
        break;
    }
  }
};

}  // namespace

RT_REFLECT(IndexMiddle, rt::Component) {}
RT_REFLECT(IndexLeaf, rt::Component) {}

TEST(ComponentIndex, AgreesWithAFullScanWhileScriptsChurnTheSceneInTheFrame) {
  gMismatches = 0;
  Engine engine;
  auto* churner = engine.createObject("Churner")->addComponent<Churner>();
  for (int f = 0; f < 300; ++f) {
    engine.runFrame(0.02);
    ASSERT_TRUE(agrees(engine)) << "after frame " << f;
  }
  EXPECT_EQ(gMismatches, 0) << "the index and the scan disagreed inside a frame";
  EXPECT_GT(churner->changes, 1000);
  EXPECT_GT(engine.objects().size(), 20u) << "the churn should leave a scene to look through";
}

TEST(ComponentIndex, OrderIsTheObjectsCreationOrderWhateverTheOrderOfAttaching) {
  Engine engine;
  GameObject* a = engine.createObject("A");
  GameObject* b = engine.createObject("B");
  auto* onB = b->addComponent<IndexLeaf>();
  auto* onA = a->addComponent<IndexLeaf>();  // later, on the older object
  auto* alsoA = a->addComponent<IndexMiddle>();
  EXPECT_EQ(engine.findFirst<IndexMiddle>(), onA);
  EXPECT_EQ(engine.findAll<IndexMiddle>(), (std::vector<IndexMiddle*>{onA, alsoA, onB}));

  a->setActive(false);
  EXPECT_EQ(engine.findFirst<IndexMiddle>(), onB);
  EXPECT_EQ(engine.findFirst<IndexMiddle>(true), onA) << "hidden ones count when asked for";
  a->setActive(true);
  EXPECT_EQ(engine.findFirst<IndexMiddle>(), onA) << "shown again, the older object comes first";

  engine.destroy(a);
  engine.runFrame(0);
  EXPECT_EQ(engine.findAll<IndexMiddle>(), (std::vector<IndexMiddle*>{onB}));
  EXPECT_EQ(engine.findFirst<Marker>(), nullptr);
}

TEST(ComponentIndex, TypeChecksAgreeWithTheLanguagesCastWhereTheRecordsSaySomethingElse) {
  Engine engine;
  GameObject* o = engine.createObject("O");
  auto* sub = o->addComponent<SubMarker>();
  auto* leaf = o->addComponent<IndexLeaf>();
  auto* box = o->addComponent<BoxCollider>();
  EXPECT_EQ(o->getComponent<Marker>(), sub) << "an unregistered class's base, by the cast";
  EXPECT_EQ(o->getComponent<IndexMiddle>(), leaf) << "a base the record skips, by the cast";
  EXPECT_EQ(o->getComponent<Collider>(), box) << "a base the record names";
  EXPECT_EQ(o->getComponent<Probe>(), nullptr);
  // Asked again, the kept answers must say the same.
  EXPECT_EQ(o->getComponent<IndexMiddle>(), leaf);
  EXPECT_EQ(o->getComponent<Probe>(), nullptr);
  EXPECT_TRUE(leaf->type().isA(typeOf<Component>()));
  EXPECT_FALSE(leaf->type().isA(typeOf<IndexMiddle>())) << "the fixture needs a record that skips";
}

// One class asked about as many other classes, more than the answers kept for it: each answer
// stays its own, asked first or again.
template <size_t N>
class Asked : public Component {};
class AskedChild : public Asked<5> {};

template <size_t... N>
std::vector<bool> askAll(const GameObject& o, std::index_sequence<N...>) {
  return {(o.getComponent<Asked<N>>() != nullptr)...};
}

TEST(ComponentIndex, AClassAskedAboutManyOthersKeepsEachAnswer) {
  Engine engine;
  GameObject* o = engine.createObject("O");
  auto* child = o->addComponent<AskedChild>();
  std::vector<bool> want(100, false);
  want[5] = true;
  for (const char* when : {"asked first", "asked again"}) {
    EXPECT_EQ(askAll(*o, std::make_index_sequence<100>{}), want) << when;
    EXPECT_EQ(o->getComponent<Asked<5>>(), child) << when;
    EXPECT_EQ(o->getComponent<Marker>(), nullptr) << when;
  }
}

}  // namespace rt::test
