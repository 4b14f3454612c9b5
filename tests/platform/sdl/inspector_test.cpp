// The inspector's edits go through the reflection table and the scene reacts.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/look.h"
#include "platform/sdl/inspector.h"
#include "platform/sdl/scene_view.h"
#include "probe.h"

namespace rt::desktop {
namespace {

using test::FrontProbe;

// Edits are queued on the inspector, written by applyPending, and then checked in the scene or in
// what the collector would draw. The members' order matters: `inspector` and `meshes` are built
// from `engine`, and `view` from `meshes`.
class InspectorTest : public ::testing::Test {
 protected:
  Engine engine;
  Inspector inspector{engine};
  MeshLibrary meshes{engine.assetDir()};
  SceneCollector view{meshes};

  void SetUp() override {
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
      {"name": "Camera", "position": [0, 2, -10], "scripts": [{"class": "Camera"}]},
      {"name": "Post", "scripts": [{"class": "Renderer", "color": [1, 0, 0, 1]}]},
      {"name": "Car", "scripts": [{"class": "FrontProbe"}, {"class": "Renderer", "mesh": "car"}]}]})",
                                     "inspect"));
  }
  // Looked up anew at each call, so no test keeps a pointer across a change to the scene.
  Renderer* post() { return engine.find("Post")->getComponent<Renderer>(); }
  // Collects the scene afresh, so the result shows edits made since the last call. Null means the
  // object is not drawn. The pointer leads into the view's own list, so use it before the next
  // call.
  const DrawItem* drawn(const char* name) {
    view.collect(engine, nullptr, 1280, 720);
    for (auto& it : view.items())
      if (it.renderer->gameObject().name() == name) return &it;
    return nullptr;
  }
};

TEST_F(InspectorTest, AFieldEditTakesEffectBetweenFramesAndIsDrawn) {
  inspector.queueField(*post(), "color", Value(Value::List{0, 1, 0, 1}));
  EXPECT_EQ(drawn("Post")->color, (Color{1, 0, 0, 1}));  // queued while the widgets draw
  inspector.applyPending();
  EXPECT_EQ(drawn("Post")->color, (Color{0, 1, 0, 1}));
  EXPECT_TRUE(inspector.lastError().empty());
}

TEST_F(InspectorTest, TheSceneReactsToAnEditedScriptField) {
  Component* script = engine.find("Car")->getComponent<FrontProbe>();
  inspector.queueField(*script, "speed", Value(6.0));
  inspector.applyPending();
  engine.runFor(1.0);
  // 6 units a second for 1 s: the script moved the car with the edited speed.
  EXPECT_NEAR(engine.find("Car")->transform().position().z, 6.0f, 0.05f);
  EXPECT_NEAR(drawn("Car")->model.transformPoint({}).z, 6.0f, 0.05f);
}

// Both bad edits sit in one batch, and the first does not stop the second. lastError is checked
// for the later one, the log for the earlier.
TEST_F(InspectorTest, AnEditThatDoesNotFitIsRefusedAndSaid) {
  LogCapture log;
  inspector.queueField(*post(), "color", Value("green"));
  inspector.queueField(*post(), "colour", Value(Value::List{0, 0, 1}));
  inspector.applyPending();
  EXPECT_EQ(post()->color, (Color{1, 0, 0, 1}));
  EXPECT_NE(inspector.lastError().find("Renderer has no field colour"), std::string::npos);
  EXPECT_TRUE(log.contains("inspector: Post: Renderer.color", LogLevel::Error));

  std::string why;
  // The direct way, without the queue: the refusal comes back as false with its reason in `why`.
  EXPECT_FALSE(Inspector::setField(engine, *post(), "size", Value(3), why));
  EXPECT_NE(why.find("Renderer.size"), std::string::npos);
}

TEST_F(InspectorTest, ShowingHidingSwitchingAndMovingObjects) {
  inspector.queueShown(*engine.find("Post"), false);
  // This switches off one component and leaves the object active, unlike queueShown above; either
  // way nothing is drawn.
  inspector.queueEnabled(*engine.find("Car")->getComponent<Renderer>(), false);
  inspector.applyPending();
  EXPECT_FALSE(drawn("Post"));
  EXPECT_FALSE(drawn("Car"));
  inspector.queueShown(*engine.find("Post"), true);
  inspector.queueTransform(*engine.find("Post"), Inspector::TransformPart::Position, {0, 0, 7});
  inspector.applyPending();
  ASSERT_TRUE(drawn("Post"));
  EXPECT_FLOAT_EQ(drawn("Post")->model.transformPoint({}).z, 7);
}

TEST_F(InspectorTest, EditsOfDestroyedObjectsAreDropped) {
  // The edit is queued while the Post lives and applied a frame after its destruction, so the
  // queue must notice that its target has gone.
  inspector.queueField(*post(), "color", Value(Value::List{0, 1, 0, 1}));
  engine.destroy(engine.find("Post"));
  engine.runFrame(1.0 / 60);
  inspector.applyPending();  // no crash, nothing to do
  EXPECT_EQ(engine.find("Post"), nullptr);
}

}  // namespace
}  // namespace rt::desktop
