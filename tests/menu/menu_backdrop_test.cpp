// The menus' 3D room (the player's car on the turntable, the camera that looks at it) and the
// entrances of panels and loading screens.
#include <gtest/gtest.h>

#include <string>

#include "data/PrefKeys.h"
#include "menu/CarsManager.h"
#include "menu/MenuBackdrop.h"
#include "menu/MenuTransition.h"
#include "menu_fixture.h"
#include "platform/ui/ui.h"
#include "util/Rotate.h"

namespace {

// Runs the main-menu scene, and apart from it a panel built by hand, in frames of 1/60 s and
// checks where things stand after each stretch. Backdrop loads the scene with openMenu, then reads
// the car on show, the camera's position and the blend of the MenuBackdrop. Entrance needs no
// scene: it gives a MenuTransition a content child, a dimming image and a curtain, and follows
// their positions and alphas. Preferences and the time scale outlive a single test, so
// MenuScene::SetUp clears the former and Entrance::SetUp sets the latter back to 1.
class Backdrop : public MenuScene {
 protected:
  // The user name has to be stored after the base SetUp, which deletes all preferences and would
  // take it along.
  void SetUp() override {
    MenuScene::SetUp();
    rt::Prefs::setString(PrefKeys::UserName, "Sam");
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame(1.0 / 60);
  }
  // The showroom cars standing in the scene.
  std::vector<rt::GameObject*> cars() {
    std::vector<rt::GameObject*> out;
    // Searching backwards from position 0 can match only at the start of the name, so this is a
    // prefix test. Objects that are not live do not count, which lets the tests insist on exactly
    // one car.
    for (auto& o : engine.objects())
      if (o->live() && o->name().rfind("ShowroomCar", 0) == 0) out.push_back(o.get());
    return out;
  }
  MenuBackdrop* backdrop() { return find("Showroom")->getComponent<MenuBackdrop>(); }
  rt::Vec3 eye() { return find("MenuCamera")->transform().position(); }
  void tap(const char* path) { ASSERT_TRUE(find(path)->getComponent<rt::Button>()->click()); }
};

TEST_F(Backdrop, TheStoredCarRestsBehindTheMenuAndTurnsOnlyInTheShowroom) {
  struct Case {
    int stored;  // -1: absent
    // A stored 9 ends at the same car as no stored value at all, ShowroomCar0.
    const char* shown;
  } cases[] = {{-1, "ShowroomCar0"}, {2, "ShowroomCar2"}, {9, "ShowroomCar0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Clears the store for the next case, so the -1 case really has no Car key. The engine stays
    // the same and openMenu loads the scene on it again.
    SetUp();
    if (c.stored >= 0) rt::Prefs::setInt(PrefKeys::Car, c.stored);
    ASSERT_TRUE(openMenu());
    frames(2);
    ASSERT_EQ(cars().size(), 1u);
    rt::GameObject* car = cars()[0];
    EXPECT_EQ(car->name(), c.shown);
    EXPECT_EQ(find("Canvas/CarSelection")->getComponent<CarsManager>()->newCar.get(), car)
        << "the showroom owns the car on show";
    EXPECT_FALSE(car->getComponent<Rotate>()->enabled());
    const float heading = car->transform().eulerAngles().y;
    const rt::Vec3 before = eye();
    // Two seconds: long enough for the camera to move more than 0.5 units, while a car that turned
    // at all would leave the 0.01 tolerance.
    frames(120);
    EXPECT_NEAR(car->transform().eulerAngles().y, heading, 0.01f) << "resting behind the menu";
    EXPECT_GT((eye() - before).length(), 0.5f) << "the camera swings round it";
  }
}

TEST_F(Backdrop, TheShowroomTakesOverTheCarAndTheCameraEasesBetweenItsViews) {
  rt::Prefs::setInt(PrefKeys::Car, 1);
  ASSERT_TRUE(openMenu());
  frames(2);
  MenuBackdrop* b = backdrop();
  ASSERT_NE(b, nullptr);
  // The camera keeps swinging behind the menu, so its position is no fixed value; its distance
  // from the pivot is, and that is what gets compared before and after the showroom.
  const float stageDistance = (eye() - b->pivot).length();
  EXPECT_NEAR(stageDistance, (b->stagePosition - b->pivot).length(), 0.01f);

  tap("Canvas/MainPanel/PlayButton");
  frames(1);
  ASSERT_EQ(cars().size(), 1u) << "one car on the turntable, never two";
  rt::GameObject* car = cars()[0];
  EXPECT_EQ(car->name(), "ShowroomCar1");
  EXPECT_TRUE(car->getComponent<Rotate>()->enabled());
  EXPECT_GT(b->blend(), 0.0f);
  EXPECT_LT(b->blend(), 1.0f) << "on its way, not there at once";
  frames(30);  // 0.5 s at the showroom's time scale is well past the blend
  // Compared exactly: the blend has to end on 1 itself and not merely come close.
  EXPECT_EQ(b->blend(), 1.0f);
  EXPECT_NEAR((eye() - b->showroomPosition).length(), 0, 1e-3f);

  tap("Canvas/CarSelection/SelectionCanvas/BackButton");
  frames(1);
  // Read one frame after the button, once the car has stopped turning; from here on it must hold
  // still.
  const float heading = car->transform().eulerAngles().y;
  frames(60);
  EXPECT_EQ(b->blend(), 0.0f);
  EXPECT_NEAR((eye() - b->pivot).length(), stageDistance, 0.01f);
  EXPECT_NEAR(car->transform().eulerAngles().y, heading, 0.01f);
  ASSERT_EQ(cars().size(), 1u);
  // The same object as before, so going back keeps the car instead of building another.
  EXPECT_EQ(cars()[0], car);
}

// The speaker beside the volume slider crosses out at no volume and sounds again above it.
TEST_F(Backdrop, TheSpeakerFollowsTheVolumeSlider) {
  ASSERT_TRUE(openMenu());
  find("Canvas/SettingPanel")->setActive(true);
  auto* volume = find("Canvas/SettingPanel/VolumeSlider")->getComponent<rt::Slider>();
  // Zero comes twice so that the change from sound to silence is covered as well as the start, and
  // 0.05 shows that the smallest step up already counts as on.
  for (float v : {0.0f, 0.05f, 0.0f, 1.0f}) {
    SCOPED_TRACE(v);
    volume->setValue(v);
    frames(1);
    EXPECT_EQ(find("Canvas/SettingPanel/Speaker/On")->live(), v > 0);
    EXPECT_EQ(find("Canvas/SettingPanel/Speaker/Off")->live(), v == 0);
  }
}

// A panel with one child that slides, its dimming picture and a curtain, built by hand.
class Entrance : public ::testing::Test {
 public:
  void SetUp() override {
    rt::Time::setTimeScale(1);
    panel = engine.createObject("Panel");
    // Hidden while it is put together, because the transition starts when the panel is shown and
    // needs its fields set by then.
    panel->setActive(false);
    panel->addComponent<rt::RectLayout>();
    dim = panel->addComponent<rt::Image>();
    dim->color.a = 0.4f;
    rt::GameObject* c = engine.createObject("Content", panel);
    content = c->addComponent<rt::RectLayout>();
    content->position = {10, 20};
    rt::GameObject* k = engine.createObject("Curtain", panel);
    curtain = k->addComponent<rt::Image>();
    move = panel->addComponent<MenuTransition>();
    move->duration = 0.25f;
    // An offset from the resting place: content that rests at y 20 starts at 20 - 40 = -20.
    move->slide = {0, -40};
    move->fade = dim;
    // A factor on the picture's own alpha: 0.4 * 2 = 0.8 at the start, easing back to 0.4.
    move->fadeFrom = 2;
    move->curtain = curtain;
    move->curtainAlpha = 1;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame(1.0 / 60);
  }
  // The resting values are the ones SetUp gave; x and y are compared exactly, so the slide may
  // leave no remainder behind.
  void expectAtRest() {
    EXPECT_FALSE(move->running());
    EXPECT_EQ(content->position.x, 10);
    EXPECT_EQ(content->position.y, 20);
    EXPECT_FLOAT_EQ(dim->color.a, 0.4f);
    EXPECT_FALSE(curtain->gameObject().activeSelf());
  }

  rt::Engine engine;
  rt::GameObject* panel = nullptr;
  rt::RectLayout* content = nullptr;
  rt::Image* dim = nullptr;
  rt::Image* curtain = nullptr;
  MenuTransition* move = nullptr;
};

TEST_F(Entrance, SlidesFadesAndLiftsTheCurtainOverItsGameTime) {
  panel->setActive(true);
  EXPECT_TRUE(move->running());
  EXPECT_FLOAT_EQ(content->position.y, -20);
  EXPECT_FLOAT_EQ(dim->color.a, 0.8f);
  EXPECT_TRUE(curtain->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(curtain->color.a, 1);
  float lastY = content->position.y, lastCurtain = curtain->color.a;
  for (int i = 0; i < 14; ++i) {  // 14 frames of 1/60 s: still under 0.25 s
    frames(1);
    ASSERT_TRUE(move->running()) << i;
    EXPECT_GT(content->position.y, lastY);
    EXPECT_LT(curtain->color.a, lastCurtain);
    EXPECT_EQ(content->position.x, 10) << "the slide is straight up";
    lastY = content->position.y;
    lastCurtain = curtain->color.a;
  }
  // More than 39 of the 40 units are done after 14 frames. Even speed would have reached only
  // about 17.3, so the slide must slow down towards its end.
  EXPECT_GT(content->position.y, 19) << "nearly in place well before the time is up";
  // Makes 16 frames, about 0.267 s, just past the duration.
  frames(2);
  expectAtRest();
  // Every showing comes in again.
  panel->setActive(false);
  panel->setActive(true);
  EXPECT_TRUE(move->running());
}

TEST_F(Entrance, EndsAtOnceAtRestWhenHiddenOrWhenTheClockStops) {
  struct Case {
    const char* what;
    // A plain function pointer cannot capture the test, so the fixture is passed in. Reaching its
    // members through Entrance& from a derived test works because they are public.
    void (*meanwhile)(Entrance&);
  } cases[] = {
      {"hidden half-way", [](Entrance& e) { e.panel->setActive(false); }},
      {"clock stopped", [](Entrance&) { rt::Time::setTimeScale(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Builds a further panel on the same engine and points the members at it, so the second case
    // does not start from the panel the first one hid.
    SetUp();
    panel->setActive(true);
    frames(5);
    ASSERT_TRUE(move->running());
    // With the scale at 0 no more game time passes, so a transition that just waited for its
    // duration would stay half-way for good.
    c.meanwhile(*this);
    frames(1);
    expectAtRest();
  }
  // The time scale is global and would otherwise stay at 0 after this test.
  rt::Time::setTimeScale(1);
}

TEST_F(Entrance, AScriptsOwnMoveOfTheContentStays) {
  panel->setActive(true);
  frames(5);
  // Moved in mid-slide. The end is 20 + 100 = 120, so the transition may take back only its own
  // offset and not write a remembered position.
  content->position.y += 100;
  frames(20);
  EXPECT_FALSE(move->running());
  EXPECT_FLOAT_EQ(content->position.y, 120);
}

TEST_F(Entrance, APanelUpWhenItsSceneStartsIsNotBroughtInAgain) {
  // Exempts the first showing alone; the second setActive(true) below runs the entrance.
  move->animateFirstShow = false;
  panel->setActive(true);
  expectAtRest();
  panel->setActive(false);
  panel->setActive(true);
  EXPECT_TRUE(move->running()) << "shown again later, it comes in";
}

}  // namespace
