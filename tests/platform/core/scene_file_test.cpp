// Scene files through the reflection table: fields of every kind, references, bindings, and the
// errors a designer sees for a broken file.
#include <gtest/gtest.h>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/ui.h"
#include "probe.h"

namespace rt::test {
namespace {

// Loads scene text into an Engine and checks both outcomes: good text must end up in fields,
// transforms, handles and bindings, and bad text must be refused with a log line that helps to
// find the mistake. The LogCapture beside the engine lets the failure tests read what a load
// reported. loadSceneText gives its verdict on return, while loadScene is judged only after a
// frame has run. The last test stands apart, with an engine of its own, and looks up sounds and
// materials by name.
class SceneFiles : public ::testing::Test {
 protected:
  Engine engine;
  LogCapture logs;
};

TEST_F(SceneFiles, FieldsReferencesAndBindings) {
  ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
    {"name": "Target", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
     "scripts": [{"class": "Probe", "label": "t", "counter": 3, "speed": 1.5, "text": "hi",
                  "numbers": [1, 2, 3], "other": "UI/Button"}]},
    {"name": "UI", "children": [
      {"name": "Button", "scripts": [{"class": "Button", "onClick": [
          {"target": "Target", "op": "add", "arg": 5},
          {"target": "Target", "op": "bump"},
          {"target": "UI/Panel", "op": "SetActive", "arg": false}]}]},
      {"name": "Slider", "scripts": [{"class": "Slider", "minValue": 0, "maxValue": 10,
          "onValueChanged": [{"target": "Target", "op": "setSpeed"}]}]},
      {"name": "Panel"}]}]})",
                                   "bindings.json"));
  GameObject* target = engine.find("Target");
  auto* p = target->getComponent<Probe>();
  EXPECT_EQ(p->counter, 3);
  EXPECT_FLOAT_EQ(p->speed, 1.5f);
  EXPECT_EQ(p->numbers, (std::vector<int>{1, 2, 3}));
  // The file names UI/Button before it lists that object, so references can only be resolved once
  // all the objects exist.
  EXPECT_EQ(p->other.get(), engine.find("UI/Button"));
  EXPECT_NEAR(target->transform().eulerAngles().y, 90.0f, 1e-3);
  // The file gives scale as the single number 2, which has to fill all three axes; z stands for
  // them here.
  EXPECT_FLOAT_EQ(target->transform().localScale().z, 2.0f);

  engine.find("UI/Button")->getComponent<Button>()->click();
  // The bindings run on one click: 3 + 5 = 8 from add, then bump makes it 9. The third binding
  // hides the panel.
  EXPECT_EQ(p->counter, 9);
  EXPECT_FALSE(engine.find("UI/Panel")->activeSelf());

  auto* slider = engine.find("UI/Slider")->getComponent<Slider>();
  slider->setValue(42);  // clamped to the range, and the new value passed on
  EXPECT_FLOAT_EQ(slider->value(), 10.0f);
  EXPECT_FLOAT_EQ(p->speed, 10.0f);

  // The same table reads fields back by name.
  const FieldInfo* f = p->type().field("numbers");
  ASSERT_NE(f, nullptr);
  // get() takes an untyped address, so p is first converted to its Component base. A void pointer
  // made straight from a derived pointer need not hold the same address.
  EXPECT_EQ(f->get(static_cast<const void*>(static_cast<const Component*>(p))).toString(),
            "[1,2,3]");
}

TEST_F(SceneFiles, BrokenFilesNameTheFileTheObjectPathAndTheName) {
  struct Case {
    const char* json;
    std::vector<std::string> mustName;
  } cases[] = {
      {R"({"objects": [{"name": "Car", "children": [{"name": "Body", "scripts": [{"class": "Carburetor"}]}]}]})",
       {"broken.json", "Car/Body", "Carburetor"}},
      {R"({"objects": [{"name": "A", "scripts": [{"class": "Probe", "colour": 1}]}]})",
       {"broken.json", "A", "colour"}},
      {R"({"objects": [{"name": "A", "scripts": [{"class": "Probe", "counter": 1.5}]}]})",
       {"broken.json", "A", "counter", "integer"}},
      {R"({"objects": [{"name": "A", "scripts": [{"class": "Probe", "text": 7}]}]})",
       {"broken.json", "A", "text", "string"}},
      {R"({"objects": [{"name": "B", "scripts": [{"class": "Button", "onClick": [{"target": "B", "op": "Explode"}]}]}]})",
       {"broken.json", "B", "Explode"}},
      {R"({"objects": [{"name": "B", "scripts": [{"class": "Button", "onClick": [{"target": "B", "op": "SetActive", "arg": "yes"}]}]}]})",
       {"broken.json", "B", "SetActive", "bool"}},
      {R"({"objects": [{"name": "A", "scripts": [{"class": "Probe", "other": "Nowhere/Thing"}]}]})",
       {"broken.json", "A", "other", "Nowhere/Thing"}},
      {R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})", {"broken.json", "A", "positon"}},
      {R"({"objects": [{"name": "A"})", {"broken.json", "JSON"}},
  };
  for (auto& c : cases) {
    // Cleared for each case, so the last line read below cannot come from an earlier one.
    logs.clear();
    EXPECT_FALSE(engine.loadSceneText(c.json, "broken.json")) << c.json;
    auto lines = logs.lines();
    ASSERT_FALSE(lines.empty()) << c.json;
    // All the words must stand in that one last line; finding them spread over several lines is
    // not enough.
    for (auto& word : c.mustName)
      EXPECT_NE(lines.back().text.find(word), std::string::npos)
          << "\"" << lines.back().text << "\" should name " << word;
    EXPECT_TRUE(engine.objects().empty()) << "a failed load leaves nothing behind: " << c.json;
  }
}

TEST_F(SceneFiles, MissingSceneKeepsTheCurrentOne) {
  ASSERT_TRUE(engine.loadSceneText(R"({"objects": [{"name": "Stay"}]})", "here"));
  engine.loadScene("NoSuchScene");
  engine.loadScene("../../etc/passwd");
  // Both requests are made before this one frame. Afterwards the current scene must still be there
  // and both messages must be in the log.
  engine.runFrame(0.02);
  EXPECT_NE(engine.find("Stay"), nullptr);
  EXPECT_TRUE(logs.contains("NoSuchScene", LogLevel::Error));
  EXPECT_TRUE(logs.contains("not a scene of the game", LogLevel::Error));
}

}  // namespace
}  // namespace rt::test

namespace rt::test {
namespace {

TEST(Catalogue, SoundsMaterialsAndPicturesLoadByName) {
  Engine engine;
  LogCapture logs;
  // Runs after the capture is set up, so an error logged while the catalogue is read counts in the
  // last check.
  Assets::reload();
  ASSERT_NE(Assets::clip("click"), nullptr);
  EXPECT_GT(Assets::clip("click")->length, 0.0f);
  ASSERT_NE(Assets::material("Sky_Day"), nullptr);
  EXPECT_EQ(Assets::material("NoSuchMaterial"), nullptr);
  EXPECT_FALSE(logs.contains("assets", LogLevel::Error)) << "the shipped catalogue reads cleanly";
}

}  // namespace
}  // namespace rt::test
