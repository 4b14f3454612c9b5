// Physics as the scripts see it: trigger enter, stay and exit, collisions with tags, hiding,
// drag, one-step accelerations and time scale 0.
#include <gtest/gtest.h>

#include "platform/bodies/physics_system.h"
#include "platform/core/engine.h"
#include "platform/core/systems.h"
#include "platform/core/time.h"

namespace rt {
namespace {

// Writes what a volume hears; optionally hides its own object inside its enter call.
class Listener : public Component {
 public:
  std::vector<std::string> heard;
  int stays = 0;
  bool hideOnEnter = false;
  void onTriggerEnter(Collider& other) override {
    heard.push_back("enter " + other.gameObject().tag());
    if (hideOnEnter) gameObject().setActive(false);
  }
  void onTriggerStay(Collider&) override { ++stays; }
  void onTriggerExit(Collider& other) override {
    heard.push_back("exit " + other.gameObject().tag());
  }
  void onCollisionEnter(const Collision& c) override {
    heard.push_back("hit " + c.gameObject->tag());
  }
};

class Bodies : public ::testing::Test {
 protected:
  Engine engine;
  EngineSystems systems{engine};

  GameObject* ground() {
    GameObject* g = engine.createObject("Ground");
    g->addComponent<PlaneCollider>();
    return g;
  }
  GameObject* volume(const char* name, Vec3 at, Vec3 size) {
    GameObject* v = engine.createObject(name);
    v->transform().setPosition(at);
    auto* box = v->addComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    return v;
  }
  GameObject* car(Vec3 at, float mass = 1200) {
    GameObject* c = engine.createObject("Car");
    c->setActive(false);  // the body is made when it is shown, with these settings
    c->setTag("Player");
    c->transform().setPosition(at);
    auto* rb = c->addComponent<Rigidbody>();
    rb->setMass(mass);
    rb->useGravity = false;
    rb->canSleep = false;
    rb->lockRotation = 7;
    c->addComponent<BoxCollider>()->size = {2, 1, 4};
    c->setActive(true);
    return c;
  }
  void stepsOf(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame(Time::kFixedStep);
  }
};

TEST_F(Bodies, CarThroughAVolumeEntersStaysAboutFiftyTimesASecondAndExits) {
  auto* v = volume("V", {0, 0, 10}, {4, 4, 4})->addComponent<Listener>();
  GameObject* c = car({0, 0, 0});
  engine.runFrame(0);
  c->getComponent<Rigidbody>()->setVelocity({0, 0, 10});
  stepsOf(200);  // 4 s: the car passes the 4 m box (plus its own 4 m length) in 0.8 s
  ASSERT_EQ(v->heard, (std::vector<std::string>{"enter Player", "exit Player"}));
  EXPECT_NEAR(v->stays, 40, 2) << "0.8 s inside at 50 steps a second";
  EXPECT_GT(c->transform().position().z, 30.0f) << "physics moves the object";
}

TEST_F(Bodies, AVolumeHiddenInItsOwnEnterHearsNothingMoreAndAHiddenOneNothingAtAll) {
  auto* self = volume("Self", {0, 0, 10}, {4, 4, 4})->addComponent<Listener>();
  self->hideOnEnter = true;
  auto* hidden = volume("Hidden", {0, 0, 20}, {4, 4, 4})->addComponent<Listener>();
  hidden->gameObject().setActive(false);
  GameObject* c = car({0, 0, 0});
  engine.runFrame(0);
  c->getComponent<Rigidbody>()->setVelocity({0, 0, 10});
  stepsOf(300);
  EXPECT_EQ(self->heard, (std::vector<std::string>{"enter Player"}));
  EXPECT_EQ(self->stays, 0) << "not even the stay of the entering step";
  EXPECT_TRUE(hidden->heard.empty());
  EXPECT_EQ(hidden->stays, 0);
}

TEST_F(Bodies, CollisionNamesTheOtherTagAndReachesTheCarsScripts) {
  ground();
  GameObject* cone = engine.createObject("Cone");
  cone->setTag("hurdle");
  cone->transform().setPosition({0, 0.5f, 8});
  cone->addComponent<BoxCollider>();
  GameObject* c = car({0, 0.6f, 0});
  auto* heard = c->addComponent<Listener>();
  engine.runFrame(0);
  c->getComponent<Rigidbody>()->setVelocity({0, 0, 8});
  stepsOf(100);
  EXPECT_EQ(std::count(heard->heard.begin(), heard->heard.end(), "hit hurdle"), 1);
}

TEST_F(Bodies, DragValuesActAsNamedAndOneStepAccelerationIgnoresMass) {
  struct Case {
    float drag;
    float minKept, maxKept;  // share of 20 m/s left after 1 s
  } cases[] = {{0.05f, 0.94f, 0.96f}, {10, 0, 0.01f}, {30, 0, 0.0001f}};
  for (auto k : cases) {
    GameObject* c = car({0, 50, 0});
    engine.runFrame(0);
    auto* rb = c->getComponent<Rigidbody>();
    rb->setDrag(k.drag);
    rb->setVelocity({0, 0, 20});
    stepsOf(50);
    float kept = rb->velocity().z / 20;
    EXPECT_GE(kept, k.minKept) << "drag " << k.drag;
    EXPECT_LE(kept, k.maxKept) << "drag " << k.drag;
    engine.destroy(c);
    engine.runFrame(0);
  }
  for (float mass : {1.0f, 1200.0f}) {
    GameObject* c = car({0, 80, 0}, mass);
    engine.runFrame(0);
    auto* rb = c->getComponent<Rigidbody>();
    rb->addForce({1000, 0, 0}, ForceMode::Acceleration);
    stepsOf(1);
    EXPECT_NEAR(rb->velocity().x, 20.0f, 1e-3) << "mass " << mass;
    stepsOf(1);
    EXPECT_NEAR(rb->velocity().x, 20.0f, 1e-3) << "the push lasts one step";
    engine.destroy(c);
    engine.runFrame(0);
  }
}

TEST_F(Bodies, TimeScaleZeroFreezesBodiesAndContacts) {
  auto* v = volume("V", {0, 0, 3}, {4, 4, 4})->addComponent<Listener>();
  GameObject* c = car({0, 0, 0});
  engine.runFrame(0);
  c->getComponent<Rigidbody>()->setVelocity({0, 0, 10});
  Time::setTimeScale(0);
  for (int i = 0; i < 100; ++i) engine.runFrame(1.0 / 60);
  EXPECT_EQ(c->transform().position().z, 0.0f);
  EXPECT_TRUE(v->heard.empty());
  Time::setTimeScale(1);
}

// Physics follows only what moved, so every way a script can move scenery must reach it: the
// volume's own transform, a parent's or a grandparent's, a new parent without keeping the pose,
// each after a long still spell. The volume is moved onto a car standing still.
TEST_F(Bodies, ScenerySeesEveryWayAScriptMovesIt) {
  enum class How { Own, Parent, Grandparent, NewParent };
  for (How how : {How::Own, How::Parent, How::Grandparent, How::NewParent}) {
    GameObject* top = engine.createObject("Top");
    GameObject* mid = engine.createObject("Mid", top);
    GameObject* v = volume("V", {0, 0, 0}, {4, 4, 4});
    v->setParent(mid, /*keepWorldPose=*/false);
    top->transform().setPosition({0, 0, 100});
    GameObject* elsewhere = engine.createObject("Elsewhere");
    elsewhere->transform().setPosition({0, 0, 40});
    auto* heard = v->addComponent<Listener>();
    GameObject* c = car({0, 0, 40});
    stepsOf(30);  // long enough for anything unmoved to be left alone
    ASSERT_TRUE(heard->heard.empty());
    switch (how) {
      case How::Own:
        v->transform().setPosition({0, 0, 40});
        break;
      case How::Parent:
        mid->transform().setLocalPosition({0, 0, -60});
        break;
      case How::Grandparent:
        top->transform().setPosition({0, 0, 40});
        break;
      case How::NewParent:
        v->setParent(elsewhere, /*keepWorldPose=*/false);
        break;
    }
    stepsOf(2);
    EXPECT_EQ(heard->heard, (std::vector<std::string>{"enter Player"})) << static_cast<int>(how);
    // Away and back: a volume put somewhere anew starts over with the car inside it.
    Vec3 at = v->transform().position();
    v->transform().setPosition({0, 0, -100});
    stepsOf(2);
    v->transform().setPosition(at);
    stepsOf(2);
    EXPECT_EQ(heard->heard, (std::vector<std::string>{"enter Player", "enter Player"}))
        << static_cast<int>(how);
    engine.destroy(top);
    engine.destroy(elsewhere);
    engine.destroy(c);
    engine.runFrame(0);
  }
}

TEST_F(Bodies, ABodyAScriptPutsSomewhereElseGoesThereAndAMovedOneThatIsDestroyedIsForgotten) {
  auto* v = volume("V", {0, 0, 60}, {4, 4, 4})->addComponent<Listener>();
  GameObject* c = car({0, 0, 0});
  stepsOf(5);
  c->transform().setPosition({0, 0, 60});  // a script teleports the car
  stepsOf(2);
  EXPECT_EQ(v->heard, (std::vector<std::string>{"enter Player"}));
  EXPECT_NEAR(c->transform().position().z, 60.0f, 0.01f) << "physics keeps it where it was put";
  // Moved, then gone before the next step: the step must not reach for it.
  GameObject* doomed = volume("Doomed", {0, 0, 0}, {1, 1, 1});
  stepsOf(1);
  doomed->transform().setPosition({0, 0, 1});
  engine.destroyNow(doomed);
  stepsOf(2);
  EXPECT_EQ(v->heard, (std::vector<std::string>{"enter Player"}));
}

}  // namespace
}  // namespace rt
