// The runtime's life cycle, frame order, handles, destroys and scene loads.
#include <gtest/gtest.h>

#include <thread>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "probe.h"

namespace rt::test {
namespace {

// Builds objects in code or from inline scene text, steps an Engine one frame at a time and
// compares what its components logged with an expected string, so order is checked as well as
// occurrence. Probe and Shower append to one shared journal. Clearing it partway through a test
// limits the next comparison to what follows. Tests that need counts or flags rather than order
// use small local components and read their fields directly.
EngineOptions testAssets() {
  EngineOptions o;
  // Taken from this source's own path, so the working directory does not matter, but the sources
  // must still be there when the test runs.
  o.assetDir = std::filesystem::path(__FILE__).parent_path() / "assets";
  return o;
}

// gtest builds a new fixture, and so a new engine, for each test. The journal lives outside it and
// would otherwise carry entries over from the test before.
class Runtime : public ::testing::Test {
 protected:
  void SetUp() override { journal().clear(); }
  Engine engine{testAssets()};
};

// Shows a hidden object from its own start step, to check that it still starts before update.
class Shower : public Component {
 public:
  // A Handle rather than a plain pointer, because it turns false once its object is destroyed;
  // start() relies on that for its check.
  Handle<GameObject> target;
  void start() override {
    journal().push_back("shower.start");
    if (target) target->setActive(true);
  }
  void update() override { journal().push_back("shower.update"); }
};

TEST_F(Runtime, SceneWakesAndEnablesEverythingBeforeAnyStart) {
  ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
      {"name": "P", "scripts": [{"class": "Probe", "label": "p"}],
       "children": [{"name": "C", "scripts": [{"class": "Probe", "label": "c", "logUpdates": true}]}]},
      {"name": "Q", "scripts": [{"class": "Probe", "label": "q"}]},
      {"name": "H", "active": false, "scripts": [{"class": "Probe", "label": "h"}]}]})",
                                   "inline"));
  // Each object is enabled straight after it wakes, parent before child, then the next root. H is
  // inactive and logs nothing, not even an awake.
  EXPECT_EQ(joined(journal()), "p.awake p.enable c.awake c.enable q.awake q.enable");
  journal().clear();
  engine.runFrame(0.02);
  // All starts come before the first update. Only c asked for its updates to be logged, so the
  // others' are absent here.
  EXPECT_EQ(joined(journal()), "p.start c.start q.start c.update");
}

TEST_F(Runtime, ObjectShownLaterWakesEnablesAndStartsBeforeItsNextUpdate) {
  GameObject* hidden = engine.createObject("Hidden");
  // Hidden before the Probe is attached, so the awake waits until Shower shows the object, and by
  // then the label is set.
  hidden->setActive(false);
  auto* probe = hidden->addComponent<Probe>();
  probe->label = "h";
  probe->logUpdates = true;
  // Made after Hidden, yet shower.update is expected ahead of h.update: creation order alone does
  // not settle the update order.
  GameObject* s = engine.createObject("Shower");
  s->addComponent<Shower>()->target = hidden;
  engine.runFrame(0.02);
  // Shown during the start phase: wakes and enables at once, starts in the same start phase.
  EXPECT_EQ(joined(journal()), "shower.start h.awake h.enable h.start shower.update h.update");
}

TEST_F(Runtime, DisableComesBeforeDestroyAndHandlesEmptyAtFrameEnd) {
  GameObject* o = engine.createObject("Doomed");
  o->addComponent<Probe>()->label = "d";
  engine.runFrame(0.02);
  journal().clear();
  Handle<GameObject> h(o);
  engine.destroy(o);
  EXPECT_TRUE(h) << "destroy is deferred to the end of the frame";
  engine.runFrame(0.02);
  EXPECT_FALSE(h);
  EXPECT_EQ(joined(journal()), "d.disable d.destroy");
}

TEST_F(Runtime, HidingAndShowingCallDisableAndEnableOnTheWholeTree) {
  GameObject* p = engine.createObject("P");
  p->addComponent<Probe>()->label = "p";
  GameObject* c = engine.createObject("C", p);
  c->addComponent<Probe>()->label = "c";
  // C's own flag is off from here on, so hiding P logs p.disable alone. Switching C on under a
  // hidden parent logs nothing, and showing P then enables p first and c after it.
  c->setActive(false);
  engine.runFrame(0.02);
  journal().clear();
  p->setActive(false);
  c->setActive(true);  // still not live: its parent is hidden
  EXPECT_FALSE(c->live());
  p->setActive(true);
  EXPECT_EQ(joined(journal()), "p.disable p.enable c.enable");
}

TEST_F(Runtime, SceneLoadDestroysWhatIsNotKeptAndKeepsWhatIs) {
  ASSERT_TRUE(engine.loadSceneNow("First"));
  engine.runFrame(0.02);
  journal().clear();
  // Taken before the load, so if it still holds afterwards the same object survived, not a new one
  // of the same name.
  Handle<GameObject> keeper(engine.find("Keeper"));
  engine.loadScene("Second");
  EXPECT_TRUE(engine.find("A")) << "a load takes effect at the start of the next frame";
  engine.runFrame(0.02);
  EXPECT_TRUE(keeper);
  EXPECT_EQ(engine.activeScene(), "Second");
  EXPECT_EQ(engine.find("A"), nullptr);
  ASSERT_NE(engine.find("Crate copy/Lid"), nullptr);
  EXPECT_NEAR(engine.find("Crate copy/Lid")->transform().position().x, 5.0f, 1e-5);
  // One frame does all of it: the old object is disabled and destroyed, then the new ones wake and
  // enable one by one, and their starts follow in the same order.
  EXPECT_EQ(joined(journal()),
            "a1.disable a1.destroy b1.awake b1.enable crate.awake crate.enable lid.awake "
            "lid.enable b1.start crate.start lid.start");
}

TEST_F(Runtime, LoadByBuildPositionAndAsyncHeldAtNinetyPercent) {
  engine.loadScene(1);
  engine.runFrame(0.02);
  EXPECT_EQ(engine.activeScene(), "Second");
  auto load = engine.loadSceneAsync("First");
  // While this is false the load stops at 0.9 however many frames pass, and the old scene stays
  // active. Once it is true, a single frame finishes the load.
  load->allowActivation = false;
  for (int i = 0; i < 5; ++i) engine.runFrame(0.02);
  EXPECT_FLOAT_EQ(load->progress(), 0.9f);
  EXPECT_FALSE(load->isDone());
  EXPECT_EQ(engine.activeScene(), "Second");
  load->allowActivation = true;
  engine.runFrame(0.02);
  EXPECT_TRUE(load->isDone());
  EXPECT_EQ(engine.activeScene(), "First");
}

TEST_F(Runtime, InstantiateTemplateAtPoseAndFindFirstInCreationOrder) {
  // A turn about y leaves the up axis alone, so the lid's world height is 2 + 1 = 3.
  GameObject* a = engine.instantiate("Crate", {1, 2, 3}, Quat::euler({0, 90, 0}));
  GameObject* b = engine.instantiate("Crate", {0, 0, 0}, Quat());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->tag(), "hurdle");
  EXPECT_NEAR(a->transform().eulerAngles().y, 90.0f, 1e-3);
  // The lid sits one unit above the crate, whatever the crate's rotation.
  EXPECT_NEAR(a->child(0)->transform().position().y, 3.0f, 1e-5);
  EXPECT_EQ(engine.findFirst<Probe>(), a->getComponent<Probe>());
  // The search now skips a and its lid and reaches b; passing true takes in hidden objects and
  // finds a again.
  a->setActive(false);
  EXPECT_EQ(engine.findFirst<Probe>(), b->getComponent<Probe>()) << "a's lid is hidden with it";
  EXPECT_EQ(engine.findFirst<Probe>(true), a->getComponent<Probe>());
  LogCapture logs;
  EXPECT_EQ(engine.instantiate("NoSuchThing", {}, {}), nullptr);
  EXPECT_TRUE(logs.contains("NoSuchThing", LogLevel::Error));
}

TEST_F(Runtime, TemplateCopiesKeepTheirOwnReferencesWhereverTheyArePlaced) {
  // Makes one copy at the root and one under Holder; instantiate adds a third below. In each, the
  // Probe's reference must lead to the Part of that same copy.
  ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
      {"name": "Top", "template": "Linked"},
      {"name": "Holder", "children": [{"name": "Copy", "template": "Linked"}]}]})",
                                   "copies"));
  EXPECT_EQ(engine.find("Top")->getComponent<Probe>()->other.get(), engine.find("Top/Part"));
  EXPECT_EQ(engine.find("Holder/Copy")->getComponent<Probe>()->other.get(),
            engine.find("Holder/Copy/Part"));
  GameObject* made = engine.instantiate("Linked", {}, {}, engine.find("Holder"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getComponent<Probe>()->other.get(), made->child(0));
}

TEST_F(Runtime, FixedStepsFollowGameTime) {
  struct Fixed : Component {
    int steps = 0;
    void fixedUpdate() override { ++steps; }
  };
  auto* f = engine.createObject("F")->addComponent<Fixed>();
  // 50 frames of 0.02 s are 1 s of game time, and 50 steps in it mean one step per 0.02 s.
  for (int i = 0; i < 50; ++i) engine.runFrame(0.02);
  EXPECT_EQ(f->steps, 50);
  Time::setTimeScale(0);
  for (int i = 0; i < 50; ++i) engine.runFrame(0.02);
  EXPECT_EQ(f->steps, 50) << "no fixed steps at time scale 0";
  Time::setTimeScale(2);
  engine.runFrame(0.05);  // 0.1 s of game time: five steps
  EXPECT_EQ(f->steps, 55);
}

TEST_F(Runtime, ComponentSwitchedOffStopsUpdatesAndDestroyedComponentGoesAlone) {
  GameObject* o = engine.createObject("O");
  auto* p = o->addComponent<Probe>();
  p->label = "p";
  p->logUpdates = true;
  engine.runFrame(0.02);
  journal().clear();
  p->setEnabled(false);
  engine.runFrame(0.02);
  p->setEnabled(true);
  engine.runFrame(0.02);
  EXPECT_EQ(joined(journal()), "p.disable p.enable p.update");
  journal().clear();
  // The component still gets one more update in the coming frame before it is disabled and
  // destroyed; its object stays, with an empty component list.
  engine.destroy(p);
  engine.runFrame(0.02);
  EXPECT_EQ(joined(journal()), "p.update p.disable p.destroy");
  EXPECT_TRUE(o->components().empty());
}

TEST_F(Runtime, AppPauseReachesScriptsThatAskForIt) {
  struct Pausable : Component {
    std::vector<bool> seen;
    void onAppPause(bool p) override { seen.push_back(p); }
  };
  auto* p = engine.createObject("P")->addComponent<Pausable>();
  // No frame runs between these calls and the check, so setAppPaused has to reach the component
  // before it returns.
  engine.setAppPaused(true);
  engine.setAppPaused(false);
  EXPECT_EQ(p->seen, (std::vector<bool>{true, false}));
}

TEST_F(Runtime, MainThreadQueueRunsOtherThreadsWorkOncePerFrameInOrder) {
  std::vector<int> order;
  std::thread t([&] {
    for (int i = 0; i < 100; ++i)
      engine.mainThreadQueue().push([&order, i] { order.push_back(i); });
  });
  // After the join no other thread touches the queue. The queued functions run inside runFrame on
  // this thread, so the vector needs no lock.
  t.join();
  EXPECT_TRUE(order.empty());
  engine.runFrame(0.02);
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

}  // namespace
}  // namespace rt::test
