// The front end in a real window (run under Xvfb with Mesa's software OpenGL): what it draws,
// and how keys, the mouse, typing and the window's focus reach the game. Skipped without a
// display; ctest runs these as frontend.window under xvfb-run.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image.h>

#include <cstdlib>

#include "ad_stage.h"
#include "platform/core/input.h"
#include "platform/core/look.h"
#include "platform/core/time.h"
#include "platform/sdl/desktop_frontend.h"
#include "platform/store/prefs.h"
#include "platform/vehicle/vehicle.h"
#include "probe.h"

namespace rt::desktop {
namespace {

using test::FrontProbe;

struct Rgb {
  int r, g, b;
};

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  Rgb at(int x, int y) const {
    const unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

::testing::AssertionResult near(Rgb got, Rgb want, int tol) {
  if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol &&
      std::abs(got.b - want.b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r << ", "
         << want.g << ", " << want.b << ") within " << tol;
}

// An 800 x 450 window: the 1280 x 720 reference canvas at 0.625.
class WindowTest : public ::testing::Test {
 protected:
  std::unique_ptr<PrefStore> store = makeMemoryStore();
  Engine engine;
  Frontend front{engine};
  FrontProbe* probe = nullptr;

  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "needs a display: run under xvfb-run";
    Prefs::use(store.get());
    FrontendOptions o;
    o.vsync = false;
    o.sound = false;
    o.width = 800;
    o.height = 450;
    ASSERT_TRUE(front.open(o));
  }
  void TearDown() override {
    front.close();
    Prefs::use(nullptr);
  }

  void load(const std::string& objects) {
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
      {"name": "Probe", "scripts": [{"class": "FrontProbe"}]},
      {"name": "Camera", "position": [0, 0, -5], "scripts": [{"class": "Camera", "background": "#204060"}]},
      {"name": "Sun", "scripts": [{"class": "Light"}]})" +
                                         objects + "]}",
                                     "window test"));
    probe = engine.find("Probe")->getComponent<FrontProbe>();
  }
  void frame() {
    front.pumpEvents();
    front.beforeFrame();
    engine.runFrame(1.0 / 60);
  }
  // `keep`: also saved under that name in $ROADTEST_SHOT_DIR, where one is given, to look at.
  Picture shot(const char* keep = nullptr) {
    auto file = std::filesystem::temp_directory_path() / "roadtest-window-test.png";
    Picture p;
    EXPECT_TRUE(front.captureNow(file));
    if (const char* dir = std::getenv("ROADTEST_SHOT_DIR"); keep && dir && *dir) {
      std::error_code ec;
      std::filesystem::copy_file(file, std::filesystem::path(dir) / keep,
                                 std::filesystem::copy_options::overwrite_existing, ec);
    }
    int n = 0;
    unsigned char* px = stbi_load(file.string().c_str(), &p.w, &p.h, &n, 3);
    EXPECT_TRUE(px);
    if (px) p.px.assign(px, px + static_cast<size_t>(p.w) * p.h * 3);
    stbi_image_free(px);
    std::filesystem::remove(file);
    return p;
  }
  void push(SDL_Event e) { SDL_PushEvent(&e); }
  void key(SDL_Keycode k, bool down, uint16_t mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(front.window().sdl());
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = k;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
    e.key.keysym.mod = mod;
    push(e);
  }
  void mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = SDL_GetWindowID(front.window().sdl());
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.windowID = SDL_GetWindowID(front.window().sdl());
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = y;
    }
    push(e);
  }
  // A finger at window point (x, y) of the 800 x 450 window.
  void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x / 800;
    e.tfinger.y = y / 450;
    e.tfinger.windowID = SDL_GetWindowID(front.window().sdl());
    push(e);
  }
  void text(const char* s) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(front.window().sdl());
    SDL_strlcpy(e.text.text, s, sizeof e.text.text);
    push(e);
  }
  void windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(front.window().sdl());
    e.window.event = what;
    push(e);
  }
};

// A 2 x 2 m red board filling the middle of the view, lit head-on.
constexpr const char* kBoard =
    R"(, {"name": "Board", "scripts": [{"class": "Renderer", "size": [2, 2, 0.2], "color": [0.8, 0, 0, 1]}]})";
// A panel in the top-left corner: 160 x 160 reference pixels, 100 x 100 in the window.
constexpr const char* kPanel =
    R"(, {"name": "Canvas", "scripts": [{"class": "Canvas"}], "children": [
    {"name": "Panel", "scripts": [
      {"class": "RectLayout", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [0, 0], "size": [160, 160]},
      {"class": "Image", "color": "#1e64c8"}]}]})";

TEST_F(WindowTest, TheSceneAndTheUiAreDrawnWhereTheyBelong) {
  load(std::string(kBoard) + kPanel);
  frame();
  Picture p = shot();
  ASSERT_EQ(p.w, 800);
  ASSERT_EQ(p.h, 450);
  Rgb middle = p.at(400, 225);
  EXPECT_GT(middle.r, 150);
  EXPECT_LT(middle.g, 30);
  EXPECT_TRUE(near(p.at(50, 50), {0x1e, 0x64, 0xc8}, 1));
  EXPECT_TRUE(near(p.at(98, 98), {0x1e, 0x64, 0xc8}, 1));
  EXPECT_TRUE(near(p.at(102, 102), {0x20, 0x40, 0x60}, 1));  // just past the panel: background
  EXPECT_TRUE(near(p.at(790, 440), {0x20, 0x40, 0x60}, 1));
}

TEST_F(WindowTest, TheInspectorIsDrawnOverTheGameAndLeavesItWhenClosed) {
  // A line of text at the bottom right puts a few hundred vertices before the inspector's.
  load(
      std::string(kBoard) + kPanel +
      R"(, {"name": "Notes", "scripts": [{"class": "Canvas"}], "children": [{"name": "Note", "scripts": [
    {"class": "RectLayout", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "position": [0, 0], "size": [500, 60]},
    {"class": "Label", "text": "The quick brown fox jumps over the lazy dog", "fontSize": 24, "color": "#ffffff"}]}]})");
  // The inspector's window, 430 points wide from (12, 12), goes after the game's UI: its own draw
  // lists, one after the other in the same buffers.
  front.inspector().visible = true;
  frame();
  Picture open = shot();
  Rgb window = open.at(200, 400);  // under the tree, over the 3D view's background
  EXPECT_LT(window.r, 40);
  EXPECT_LT(window.b, 40);
  EXPECT_LT(open.at(20, 90).b, 100);  // the panel in the corner is under the window
  EXPECT_TRUE(near(open.at(600, 225), {0x20, 0x40, 0x60}, 1));
  EXPECT_GT(open.at(470, 225).r, 150);  // the board, right of the window
  front.inspector().visible = false;
  frame();
  EXPECT_TRUE(near(shot().at(50, 50), {0x1e, 0x64, 0xc8}, 1));
}

TEST_F(WindowTest, AnInspectorEditIsDrawnOnTheNextFrame) {
  load(kBoard);
  front.inspector().queueField(*engine.find("Board")->getComponent<Renderer>(), "color",
                               Value(Value::List{0, 0.8, 0, 1}));
  frame();
  Rgb middle = shot().at(400, 225);
  EXPECT_LT(middle.r, 30);
  EXPECT_GT(middle.g, 150);
}

TEST_F(WindowTest, AColourOrAPlaceAScriptChangedIsDrawnOnTheNextFrame) {
  load(kBoard);
  frame();
  EXPECT_GT(shot().at(400, 225).r, 150);
  engine.find("Board")->getComponent<Renderer>()->color = {0, 0, 0.8f, 1};
  frame();
  Rgb blue = shot().at(400, 225);
  EXPECT_LT(blue.r, 30);
  EXPECT_GT(blue.b, 150);
  // Three metres to the right, 5 m away: 234 pixels right of the middle.
  engine.find("Board")->transform().setPosition({3, 0, 0});
  frame();
  Picture moved = shot();
  EXPECT_TRUE(near(moved.at(400, 225), {0x20, 0x40, 0x60}, 1));
  EXPECT_GT(moved.at(634, 225).b, 150);
}

// The UI is kept drawn from one frame to the next while it stays the same: at low on its own,
// at high laid over the view by the edge pass. Whichever way, a see-through panel blends over
// the view as it would drawn straight onto it, and a change shows in the frame it was made in,
// and goes on showing once it is kept again.
TEST_F(WindowTest, AUiKeptFromFrameToFrameShowsEachChangeAtOnce) {
  load(R"(, {"name": "Canvas", "scripts": [{"class": "Canvas"}], "children": [
    {"name": "Panel", "scripts": [
      {"class": "RectLayout", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [0, 0], "size": [160, 160]},
      {"class": "Image", "color": [1, 1, 1, 0.5]}]},
    {"name": "Still", "scripts": [
      {"class": "RectLayout", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "position": [0, 0], "size": [160, 160]},
      {"class": "Image", "color": "#30a050"}]}]})");
  GameObject* panel = engine.find("Canvas/Panel");
  const Rgb still{0x30, 0xa0, 0x50};  // the panel that stays, in the bottom-right corner
  Image* image = panel->getComponent<Image>();
  const Rgb background{0x20, 0x40, 0x60};
  auto half = [&](Rgb c) {
    return Rgb{(c.r + background.r) / 2, (c.g + background.g) / 2, (c.b + background.b) / 2};
  };
  for (int level : {1, 5}) {
    SCOPED_TRACE("quality level " + std::to_string(level));
    front.app().setQualityLevel(level, true);
    image->color = {1, 1, 1, 0.5f};
    panel->setActive(true);
    for (int i = 0; i < 3; ++i) frame();
    Picture kept = shot();
    EXPECT_TRUE(near(kept.at(50, 50), half({255, 255, 255}), 3));
    EXPECT_TRUE(near(kept.at(150, 150), background, 1));
    EXPECT_TRUE(near(kept.at(750, 400), still, 1));
    image->color = {1, 0, 0, 0.5f};
    Picture changed = shot();
    EXPECT_TRUE(near(changed.at(50, 50), half({255, 0, 0}), 3));
    EXPECT_TRUE(near(changed.at(750, 400), still, 1));
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(near(shot().at(50, 50), half({255, 0, 0}), 3));
    panel->setActive(false);
    EXPECT_TRUE(near(shot().at(50, 50), background, 1));
    for (int i = 0; i < 3; ++i) frame();
    Picture hidden = shot();
    EXPECT_TRUE(near(hidden.at(50, 50), background, 1));
    EXPECT_TRUE(near(hidden.at(750, 400), still, 1));
  }
}

TEST_F(WindowTest, TheSkyIsBehindWhatIsSolidAndUnderWhatIsSeeThrough) {
  // The board in the middle, and a half see-through green pane to its left, over the horizon.
  load(
      std::string(kBoard) +
      R"(, {"name": "Pane", "position": [-3, 0, 0], "scripts": [{"class": "Renderer", "size": [2, 2, 0.2], "color": [0, 1, 0, 0.5]}]})");
  auto sky = std::make_shared<Material>();
  sky->color = {0, 0, 1, 1};
  sky->color2 = {1, 1, 1, 1};
  front.app().setSky(sky);
  front.app().setQualityLevel(1, true);  // low: the sky without its clouds
  frame();
  Picture p = shot();
  Rgb board = p.at(400, 225);
  EXPECT_GT(board.r, 150);
  EXPECT_LT(board.g, 30);
  EXPECT_GT(p.at(400, 2).b, 250);
  // Half the white horizon, half the green: not the camera's background, nor the sky on top.
  Rgb pane = p.at(166, 225);
  EXPECT_NEAR(pane.r, 128, 12);
  EXPECT_GT(pane.g, 240);
  front.app().setSky(nullptr);
}

// The sun straight overhead: a plate held over the floor shades the floor under it at high and
// medium quality, and at low quality, which has no shadows, the floor there is as light as
// anywhere. The choice shows on the next frame.
TEST_F(WindowTest, ThingsCastShadowsOnTheGroundWhereTheQualityHasThem) {
  load(
      R"(, {"name": "Floor", "position": [0, -1, 5], "scripts": [{"class": "Renderer", "size": [20, 0.1, 20], "castShadows": false}]},
            {"name": "Plate", "position": [0, 1, 3], "scripts": [{"class": "Renderer", "size": [2, 0.1, 2]}]})");
  engine.find("Sun")->transform().setEulerAngles({90, 0, 0});
  struct Case {
    int level;
    bool shadows;
  };
  for (const Case c : {Case{5, true}, Case{1, false}, Case{3, true}}) {
    SCOPED_TRACE("quality level " + std::to_string(c.level));
    front.app().setQualityLevel(c.level, true);
    frame();
    Picture p = shot();
    const Rgb under = p.at(400, 271), beside = p.at(560, 271);
    EXPECT_GT(beside.r, 200);  // the floor in the sun
    if (c.shadows)
      EXPECT_LT(under.r, beside.r / 2);
    else
      EXPECT_TRUE(near(under, beside, 4));
  }
}

// The sun's map keeps what stands still and draws what moves over it: a plate that moves takes
// its shadow along at once, leaving the ground where it was lit, while a plate standing beside it
// keeps its own; and once the moved plate stands still again its shadow stays where it now is.
TEST_F(WindowTest, AMovingThingsShadowGoesWithItAndAStandingOneStays) {
  load(
      R"(, {"name": "Floor", "position": [0, -1, 5], "scripts": [{"class": "Renderer", "size": [20, 0.1, 20], "castShadows": false}]},
            {"name": "Standing", "position": [-2.5, 1, 3], "scripts": [{"class": "Renderer", "size": [2, 0.1, 2]}]},
            {"name": "Mover", "position": [2.5, 1, 3], "scripts": [{"class": "Renderer", "size": [2, 0.1, 2]}]})");
  engine.find("Sun")->transform().setEulerAngles({90, 0, 0});
  // The floor under x = -2.5, 0 and 2.5, and in the sun at x = -4.5.
  const int standingX = 278, middleX = 400, startX = 522, sunX = 181, y = 272;
  for (int level : {5, 3}) {
    SCOPED_TRACE("quality level " + std::to_string(level));
    front.app().setQualityLevel(level, true);
    engine.find("Mover")->transform().setPosition({2.5f, 1, 3});
    for (int i = 0; i < 40; ++i) frame();  // both stand still by now
    struct Step {
      const char* what;
      float moverX;
      int frames;
      bool shadeAtStart, shadeInMiddle;
    };
    for (const Step& s :
         {Step{"standing", 2.5f, 0, true, false}, Step{"moved", 0, 0, false, true},
          Step{"moving", 0.05f, 3, false, true}, Step{"still again", 0, 40, false, true}}) {
      SCOPED_TRACE(s.what);
      engine.find("Mover")->transform().setPosition({s.moverX, 1, 3});
      for (int i = 0; i < s.frames; ++i) frame();
      Picture p = shot();
      const Rgb sun = p.at(sunX, y);
      EXPECT_GT(sun.r, 200);
      EXPECT_LT(p.at(standingX, y).r, sun.r / 2);
      EXPECT_EQ(p.at(startX, y).r < sun.r / 2, s.shadeAtStart);
      EXPECT_EQ(p.at(middleX, y).r < sun.r / 2, s.shadeInMiddle);
    }
  }
}

TEST_F(WindowTest, TheSkyGoesFromItsHorizonColourUpToItsTopColour) {
  load("");
  auto sky = std::make_shared<Material>();
  sky->color = {0, 0, 1, 1};
  sky->color2 = {1, 1, 1, 1};
  front.app().setSky(sky);
  front.app().setQualityLevel(1, true);  // low: the sky without its clouds
  frame();
  Picture level = shot();
  EXPECT_TRUE(near(level.at(400, 226), {255, 255, 255}, 6));  // the horizon, mid-screen
  Rgb top = level.at(400, 2);
  EXPECT_LT(top.r, 140);
  EXPECT_GT(top.b, 250);
  engine.find("Camera")->transform().setEulerAngles({-89, 0, 0});  // looking straight up
  Picture up = shot();
  EXPECT_TRUE(near(up.at(400, 225), {0, 0, 255}, 20));
  front.app().setSky(nullptr);
  EXPECT_TRUE(near(shot().at(400, 225), {0x20, 0x40, 0x60}, 1));  // the camera's background
}

TEST_F(WindowTest, KeysWorkTheOnScreenControls) {
  load(R"(, {"name": "Canvas", "scripts": [{"class": "Canvas"}], "children": [
    {"name": "Belt", "scripts": [{"class": "Button", "onClick": [{"target": "Probe", "op": "seatBeltDone"}]}]},
    {"name": "Pause", "scripts": [{"class": "Button", "onClick": [{"target": "Probe", "op": "Pause"}]}]},
    {"name": "Brake", "scripts": [{"class": "PressArea",
      "onPress": [{"target": "Probe", "op": "pointerDown"}], "onRelease": [{"target": "Probe", "op": "pointerUp"}]}]}]})");
  key(SDLK_b, true);
  key(SDLK_SPACE, true);
  frame();
  EXPECT_EQ(probe->belt, 1);
  EXPECT_EQ(probe->down, 1);
  EXPECT_TRUE(Input::held("seatbelt"));
  EXPECT_TRUE(Input::held("handbrake"));
  key(SDLK_b, false);
  key(SDLK_SPACE, false);
  frame();
  EXPECT_EQ(probe->up, 1);
  EXPECT_FALSE(Input::held("handbrake"));

  key(SDLK_h, true);
  frame();
  EXPECT_TRUE(front.helpShown());
  key(SDLK_ESCAPE, true);  // Esc closes the help first
  key(SDLK_ESCAPE, false);
  frame();
  EXPECT_FALSE(front.helpShown());
  EXPECT_EQ(probe->pauses, 0);
  key(SDLK_ESCAPE, true);
  frame();
  EXPECT_EQ(probe->pauses, 1);
  key(SDLK_F1, true);
  frame();
  EXPECT_TRUE(front.inspector().visible);
}

// A pedal held by its key sinks as it does under the pointer, and comes up when the key is let go.
TEST_F(WindowTest, APedalHeldByItsKeyLooksHeld) {
  load(R"(, {"name": "Canvas", "scripts": [{"class": "Canvas"}], "children": [
    {"name": "Brake", "scripts": [
      {"class": "RectLayout", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [0, 0], "size": [160, 160]},
      {"class": "Image", "color": "#30a050"},
      {"class": "PressArea", "onPress": [{"target": "Probe", "op": "pointerDown"}],
       "onRelease": [{"target": "Probe", "op": "pointerUp"}]}]}]})");
  frame();
  const Rgb up = shot().at(50, 50);
  key(SDLK_SPACE, true);
  frame();
  ASSERT_EQ(probe->down, 1);
  const Rgb held = shot().at(50, 50);
  EXPECT_LT(held.g, up.g - 20) << "the held pedal is not darker than the one at rest";
  key(SDLK_SPACE, false);
  frame();
  EXPECT_TRUE(near(shot().at(50, 50), up, 2));
}

// A button 200 x 100 reference pixels at (100, 100) from the top-left: (62.5, 62.5) to
// (187.5, 125) in the window. A text input below it.
constexpr const char* kButtons =
    R"(, {"name": "Canvas", "scripts": [{"class": "Canvas"}], "children": [
    {"name": "Go", "scripts": [
      {"class": "RectLayout", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [100, -100], "size": [200, 100]},
      {"class": "Button", "onClick": [{"target": "Probe", "op": "bump"}]}]},
    {"name": "Belt", "scripts": [
      {"class": "RectLayout", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "size": [50, 50]},
      {"class": "Button", "onClick": [{"target": "Probe", "op": "seatBeltDone"}]}]},
    {"name": "Name", "scripts": [
      {"class": "RectLayout", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [100, -300], "size": [400, 60]},
      {"class": "TextInput", "onEndEdit": [{"target": "Probe", "op": "setName"}]}]}]})";

TEST_F(WindowTest, TheMouseClicksTheUiAndDragsTheGameAsATouch) {
  load(kButtons);
  mouse(SDL_MOUSEBUTTONDOWN, 120, 90);
  mouse(SDL_MOUSEBUTTONUP, 121, 91);
  frame();
  EXPECT_EQ(probe->clicks, 1);
  EXPECT_TRUE(Input::touches().empty());  // a press on the UI is not a touch

  mouse(SDL_MOUSEBUTTONDOWN, 600, 300);
  frame();
  ASSERT_EQ(Input::touches().size(), 1u);
  mouse(SDL_MOUSEMOTION, 630, 290);
  front.pumpEvents();
  front.beforeFrame();
  ASSERT_EQ(Input::touches().size(), 1u);
  const Touch& t = Input::touches()[0];
  EXPECT_EQ(t.phase, Touch::Phase::Moved);
  EXPECT_EQ(t.position, (Vec2{630, 450 - 290}));
  EXPECT_EQ(t.delta, (Vec2{30, 10}));
  engine.runFrame(1.0 / 60);
  mouse(SDL_MOUSEBUTTONUP, 630, 290);
  frame();
  EXPECT_EQ(probe->clicks, 1);
}

TEST_F(WindowTest, TypingGoesToTheFocusedTextInputNotToTheCar) {
  load(kButtons);
  mouse(SDL_MOUSEBUTTONDOWN, 150, 210);
  mouse(SDL_MOUSEBUTTONUP, 150, 210);
  frame();
  ASSERT_TRUE(front.ui().typing());
  key(SDLK_b, true);  // a typed letter arrives as a key and as text
  text("b");
  key(SDLK_b, false);
  text("ob");
  key(SDLK_RETURN, true);
  frame();
  EXPECT_FALSE(front.ui().typing());
  EXPECT_EQ(probe->name, "bob");
  EXPECT_EQ(probe->belt, 0);
  key(SDLK_b, true);  // and once the field is left, B is the seat belt again
  frame();
  EXPECT_EQ(probe->belt, 1);
}

TEST_F(WindowTest, LosingFocusPausesTheLevelThroughItsOwnPause) {
  load("");
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  frame();
  EXPECT_EQ(probe->pauses, 1);
  Time::setTimeScale(0);  // already paused: not toggled back
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  frame();
  EXPECT_EQ(probe->pauses, 1);
  Time::setTimeScale(1);
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);  // to the background, as a phone app
  frame();
  EXPECT_TRUE(engine.appPaused());
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  frame();
  EXPECT_FALSE(engine.appPaused());
}

TEST_F(WindowTest, PicturesAreUploadedAgainWhenTheirPixelsChange) {
  load(R"(, {"name": "Canvas", "scripts": [{"class": "Canvas"}], "children": [
    {"name": "Tile", "scripts": [{"class": "RawImage"}]}]})");
  auto tile = std::make_shared<Texture>();
  tile->name = "tile";
  tile->width = tile->height = 2;
  tile->rgba.assign(16, 0);
  for (int i = 0; i < 4; ++i) tile->rgba[i * 4] = tile->rgba[i * 4 + 3] = 255;
  engine.find("Canvas/Tile")->getComponent<RawImage>()->texture = tile;
  frame();
  EXPECT_TRUE(near(shot().at(400, 225), {255, 0, 0}, 1));
  for (int i = 0; i < 4; ++i) {
    tile->rgba[i * 4] = 0;
    tile->rgba[i * 4 + 2] = 255;  // the download finished: same picture, new pixels
  }
  EXPECT_TRUE(near(shot().at(400, 225), {0, 0, 255}, 1));
}

TEST_F(WindowTest, TheWindowRemembersItsSize) {
  load("");
  SDL_SetWindowSize(front.window().sdl(), 900, 500);
  windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
  frame();
  EXPECT_EQ(Prefs::getInt("WindowWidth"), 900);
  EXPECT_EQ(Prefs::getInt("WindowHeight"), 500);
}

}  // namespace
}  // namespace rt::desktop

namespace rt::desktop {
namespace {

// The simulated ad network and consent service, installed as the game's, on the engine's clock.
class WindowAdTest : public WindowTest {
 protected:
  test::AdStage stage;

  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    ads::SimulatedAdNetwork::setCurrent(&stage.network);
    consent::SimulatedConsentService::setCurrent(&stage.consent);
    stage.step = [this] {
      frame();
      return Time::realtime();
    };
  }
  void TearDown() override {
    ads::SimulatedAdNetwork::setCurrent(nullptr);
    consent::SimulatedConsentService::setCurrent(nullptr);
    WindowTest::TearDown();
  }
};

// The panel of kPanel, and a seat-belt button in the middle of the window (400 x 225 points).
constexpr const char* kBeltButton =
    R"(, {"name": "Canvas2", "scripts": [{"class": "Canvas"}], "children": [
    {"name": "Belt", "scripts": [
      {"class": "RectLayout", "size": [200, 100]},
      {"class": "Button", "color": "#2fb45a", "onClick": [{"target": "Probe", "op": "seatBeltDone"}]}]}]})";

constexpr Rgb kBackground{0x20, 0x40, 0x60};
constexpr Rgb kRing{0xff, 0xc8, 0x1e};

// Some pixel of the box x0..x1 x y0..y1 has that colour: thin lines land a pixel either way.
::testing::AssertionResult anyNear(const Picture& p, int x0, int y0, int x1, int y1, Rgb want,
                                   int tol) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (near(p.at(x, y), want, tol)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "no pixel near that colour in the box; the middle is "
         << near(p.at((x0 + x1) / 2, (y0 + y1) / 2), want, tol).message();
}

TEST_F(WindowAdTest, AnInterstitialCoversTheGameUntilThePlayerClosesIt) {
  load(std::string(kPanel) + kBeltButton);
  stage.showBanner(ads::AdSize::Banner, ads::AdPosition::Bottom);
  stage.advance(0.05);
  Picture banner = shot("ad-banner.png");
  // 800 x 450: a banner is 300 x 47 points, centred on the bottom edge.
  EXPECT_TRUE(near(banner.at(540, 440), {0xf2, 0xf2, 0xec}, 2));
  EXPECT_TRUE(near(banner.at(240, 440), kBackground, 1));  // just left of it
  Rgb button = banner.at(400, 225);  // the game's button, lit or not by the pointer
  EXPECT_TRUE(button.g > 170 && button.r < 100 && button.b < 130)
      << button.r << ", " << button.g << ", " << button.b;

  stage.showInterstitial();
  Picture up = shot("ad-interstitial.png");
  EXPECT_TRUE(near(up.at(20, 430), {0x14, 0x16, 0x1c}, 1)) << "the game is covered";
  EXPECT_TRUE(near(up.at(50, 50), {0x14, 0x16, 0x1c}, 1)) << "its panel too";
  EXPECT_TRUE(near(up.at(175, 225), {0x3a, 0x7b, 0xd5}, 2)) << "the ad's card";
  EXPECT_TRUE(near(up.at(700, 27), {0x4a, 0x4d, 0x55}, 2)) << "the close button, not yet";
  // The heading is drawn in white across the card's middle.
  int white = 0;
  for (int x = 170; x < 630; ++x)
    for (int y = 140; y < 200; ++y)
      if (Rgb c = up.at(x, y); c.r > 230 && c.g > 230 && c.b > 230) ++white;
  EXPECT_GT(white, 200);

  // Too early: Esc, a click on the ad and the game's keys do nothing; the game hears none of it.
  key(SDLK_ESCAPE, true);
  key(SDLK_ESCAPE, false);
  key(SDLK_b, true);
  key(SDLK_b, false);
  mouse(SDL_MOUSEBUTTONDOWN, 400, 225);
  mouse(SDL_MOUSEBUTTONUP, 400, 225);
  stage.advance(0.2);
  EXPECT_TRUE(front.overlays().adShown());
  EXPECT_EQ(probe->belt, 0);
  EXPECT_EQ(probe->pauses, 0);

  stage.advance(kAdCloseDelay);
  EXPECT_TRUE(near(shot("ad-interstitial-closable.png").at(700, 27), {0xe6, 0xe8, 0xec}, 2));
  key(SDLK_ESCAPE, true);
  key(SDLK_ESCAPE, false);
  stage.advance(0.1);
  EXPECT_FALSE(front.overlays().adShown());
  EXPECT_EQ(probe->pauses, 0) << "the Esc that closed the ad does not pause the game";
  Picture after = shot();
  EXPECT_TRUE(near(after.at(50, 50), {0x1e, 0x64, 0xc8}, 1));
  EXPECT_TRUE(near(after.at(20, 300), kBackground, 1));
  key(SDLK_b, true);
  key(SDLK_b, false);
  frame();
  EXPECT_EQ(probe->belt, 1) << "the keys are the game's again";
}

TEST_F(WindowAdTest, TheConsentFormIsAModalPanelAnsweredByKeys) {
  load(std::string(kPanel) + kBeltButton);
  stage.showConsentForm();
  stage.advance(1.5);  // longer than the service would wait before answering by itself
  ASSERT_TRUE(stage.consent.form().shown) << "the form waits for the player";
  Picture p = shot("consent-form.png");
  // 800 x 450: the panel spans 188..612 x 113..337, its buttons 121 points wide from x 208.
  EXPECT_TRUE(near(p.at(205, 330), {0xfa, 0xfa, 0xf7}, 2)) << "the panel";
  EXPECT_TRUE(near(p.at(215, 300), {0x1a, 0x73, 0xe8}, 2)) << "Consent";
  EXPECT_TRUE(near(p.at(352, 300), {0xe4, 0xe7, 0xeb}, 2)) << "Do not consent";
  // Around the panel the game shows through, dimmed.
  EXPECT_TRUE(near(p.at(20, 420), {13, 26, 40}, 3));
  EXPECT_TRUE(near(p.at(50, 50), {12, 41, 82}, 3));
  // The focus ring (yellow) sits around the first choice.
  EXPECT_TRUE(anyNear(p, 262, 277, 274, 283, kRing, 30));
  EXPECT_FALSE(anyNear(p, 400, 277, 412, 283, kRing, 30)) << "only around the focused choice";
  // The title is dark text at the top left of the panel.
  int dark = 0;
  for (int x = 200; x < 400; ++x)
    for (int y = 125; y < 150; ++y)
      if (Rgb c = p.at(x, y); c.r < 80 && c.g < 80 && c.b < 80) ++dark;
  EXPECT_GT(dark, 30);

  key(SDLK_b, true);  // the game's key: kept from it while the form is up
  key(SDLK_b, false);
  key(SDLK_RIGHT, true);
  key(SDLK_RIGHT, false);
  stage.advance(0.05);
  EXPECT_EQ(front.overlays().consentFocus(), 1);
  EXPECT_TRUE(anyNear(shot(), 400, 277, 412, 283, kRing, 30)) << "the ring moved";
  key(SDLK_RETURN, true);
  key(SDLK_RETURN, false);
  stage.advance(0.5);
  EXPECT_FALSE(stage.consent.form().shown);
  EXPECT_EQ(stage.consent.decision(), consent::ConsentChoice::DoNotConsent);
  EXPECT_EQ(probe->belt, 0);
  EXPECT_TRUE(near(shot().at(20, 420), kBackground, 1)) << "the dimming has gone";
}

// The real main menu: Tab shows the focus ring, Enter presses what it is on.
TEST_F(WindowTest, TheMainMenuIsWalkedByKeysWithAVisibleRing) {
  Prefs::setString("userName", "Sam");
  ASSERT_TRUE(engine.loadSceneNow("MainMenuScene"));
  for (int i = 0; i < 3; ++i) frame();
  if (GameObject* daily = engine.find("RewardDailyWindow/Canvas")) daily->setActive(false);
  frame();
  const GameObject* focused = nullptr;
  for (int i = 0; i < 12 && !(focused && focused->name() == "PlayButton"); ++i) {
    key(SDLK_TAB, true);
    key(SDLK_TAB, false);
    frame();
    focused = front.focus().focusedObject();
  }
  ASSERT_TRUE(focused);
  ASSERT_EQ(focused->name(), "PlayButton");
  Picture p = shot("menu-focus.png");
  // The play button spans 300..500 x 162..213 at 800 x 450; the ring runs a few points outside
  // its top edge, along the whole of it.
  int ring = 0;
  for (int x = 300; x < 500; ++x)
    if (anyNear(p, x, 152, x, 164, kRing, 40)) ++ring;
  EXPECT_GT(ring, 180);
  EXPECT_FALSE(anyNear(p, 300, 100, 500, 140, kRing, 40)) << "nowhere else above it";
  key(SDLK_RETURN, true);
  key(SDLK_RETURN, false);
  frame();
  frame();
  EXPECT_TRUE(engine.find("Canvas/CarSelection")->live());
  // Backspace is the panel's back button.
  key(SDLK_BACKSPACE, true);
  key(SDLK_BACKSPACE, false);
  frame();
  frame();
  EXPECT_TRUE(engine.find("Canvas/MainPanel")->live());
  EXPECT_FALSE(engine.find("Canvas/CarSelection")->live());
  // The help lists the menu keys too: its panel is wide enough for their lines (600 of 800).
  key(SDLK_h, true);
  key(SDLK_h, false);
  frame();
  ASSERT_TRUE(front.helpShown());
  Picture help = shot("menu-help.png");
  EXPECT_TRUE(near(help.at(110, 225), help.at(690, 225), 3));
  EXPECT_TRUE(near(help.at(110, 225), {0x17, 0x1c, 0x26}, 12));
}

// Pedals 160 x 160 reference pixels (100 x 100 in the window): the gas at the bottom right, the
// brake beside it; a button in the top left. The panel holds press areas: the driving screen.
constexpr const char* kPedals =
    R"(, {"name": "Canvas", "scripts": [{"class": "Canvas"}], "children": [
    {"name": "Drive", "scripts": [{"class": "RectLayout", "anchorMin": [0, 0], "anchorMax": [1, 1]}], "children": [
      {"name": "Go", "scripts": [
        {"class": "RectLayout", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [0, 0], "size": [160, 160]},
        {"class": "Button", "onClick": [{"target": "Probe", "op": "bump"}]}]},
      {"name": "Gas", "scripts": [
        {"class": "RectLayout", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "position": [0, 0], "size": [160, 160]},
        {"class": "PressArea", "onPress": [{"target": "Probe", "op": "mouseDown"}], "onRelease": [{"target": "Probe", "op": "mouseUp"}]}]},
      {"name": "Brake", "scripts": [
        {"class": "RectLayout", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "position": [-200, 0], "size": [160, 160]},
        {"class": "PressArea", "onPress": [{"target": "Probe", "op": "pointerDown"}], "onRelease": [{"target": "Probe", "op": "pointerUp"}]}]}]}]})";

// Gas held by one finger while another brakes, a finger that slides off its pedal keeps it, and
// a button clicks once when its finger lifts (not again for the mouse SDL makes of the finger).
TEST_F(WindowTest, EachFingerHoldsWhatItWentDownOnUntilItLifts) {
  load(kPedals);
  frame();
  finger(SDL_FINGERDOWN, 1, 750, 400);  // gas
  frame();
  EXPECT_EQ(probe->boostDown, 1);
  finger(SDL_FINGERDOWN, 2, 625, 400);  // brake, with the gas held
  frame();
  EXPECT_EQ(probe->down, 1);
  EXPECT_EQ(probe->boostUp, 0);
  finger(SDL_FINGERMOTION, 1, 400, 200);  // off the gas onto the empty screen
  finger(SDL_FINGERUP, 2, 625, 400);
  frame();
  EXPECT_EQ(probe->up, 1);
  EXPECT_EQ(probe->boostUp, 0) << "the gas let go while its finger was still down";
  EXPECT_TRUE(Input::touches().empty()) << "a finger on a pedal is no touch of the game";
  finger(SDL_FINGERUP, 1, 400, 200);
  frame();
  EXPECT_EQ(probe->boostUp, 1);

  finger(SDL_FINGERDOWN, 3, 50, 50);
  SDL_Event m{};  // what SDL adds for the same tap
  m.type = SDL_MOUSEBUTTONDOWN;
  m.button.which = SDL_TOUCH_MOUSEID;
  m.button.button = SDL_BUTTON_LEFT;
  m.button.x = m.button.y = 50;
  push(m);
  m.type = SDL_MOUSEBUTTONUP;
  push(m);
  finger(SDL_FINGERUP, 3, 52, 50);
  frame();
  EXPECT_EQ(probe->clicks, 1);

  // Two fingers on the empty screen are two touches of the game, each with its own id.
  finger(SDL_FINGERDOWN, 4, 300, 100);
  finger(SDL_FINGERDOWN, 5, 400, 120);
  frame();
  ASSERT_EQ(Input::touches().size(), 2u);
  EXPECT_NE(Input::touches()[0].id, Input::touches()[1].id);
  EXPECT_EQ(Input::touches()[1].position, (Vec2{400, 450 - 120}));
  finger(SDL_FINGERUP, 4, 300, 100);
  finger(SDL_FINGERUP, 5, 400, 120);
  front.pumpEvents();
  front.beforeFrame();
  ASSERT_EQ(Input::touches().size(), 2u);
  EXPECT_EQ(Input::touches()[0].phase, Touch::Phase::Ended);
  engine.runFrame(1.0 / 60);
  frame();
  EXPECT_TRUE(Input::touches().empty());
}

// The on-screen wheel appears on the driving screen once a finger is seen; a finger turns it
// while another holds the gas, and it springs back once let go.
TEST_F(WindowTest, TheOnScreenWheelTurnsUnderAFingerAndSpringsBack) {
  MobileControls::setMode(2);
  load(kPedals);
  frame();
  EXPECT_FALSE(front.steeringShown()) << "no finger yet: a desktop shows no steering";
  finger(SDL_FINGERDOWN, 1, 750, 400);  // gas
  frame();
  ASSERT_TRUE(front.steeringShown());
  const Vec2 c = front.steering().wheelCentre();
  finger(SDL_FINGERDOWN, 2, c.x, c.y - 50);    // the top of the wheel...
  finger(SDL_FINGERMOTION, 2, c.x + 50, c.y);  // ...a quarter turn to the right
  frame();
  EXPECT_NEAR(Input::axis("wheel"), 90 / TouchSteering::kWheelTurn, 0.01);
  EXPECT_EQ(probe->boostUp, 0);
  const Picture turned = shot("wheel_turned.png");
  finger(SDL_FINGERUP, 2, c.x + 50, c.y);
  frame();
  finger(SDL_FINGERUP, 1, 750, 400);
  for (int i = 0; i < 60 && Input::axis("wheel") != 0; ++i) frame();
  EXPECT_EQ(Input::axis("wheel"), 0) << "the wheel did not spring back";
  // Drawn: the wheel's dark face over the #204060 background, between two spokes.
  EXPECT_LT(turned.at(static_cast<int>(c.x) + 21, static_cast<int>(c.y) + 21).b, 80);
}

// Each steering mode's on-screen control, finger by finger.
TEST(TouchSteering, EachModeSteersWithItsOwnControl) {
  TouchSteering s;
  s.layout({1280, 720}, SteerMode::TouchButtons);
  const ScreenRect l = s.leftArrow(), r = s.rightArrow();
  const Vec2 lp{l.x + 10, l.y + 10}, rp{r.x + 10, r.y + 10};
  EXPECT_TRUE(s.grab(1, rp));
  EXPECT_EQ(s.buttonsAxis(), 1);
  EXPECT_TRUE(s.grab(2, lp));
  EXPECT_EQ(s.buttonsAxis(), 0) << "both arrows held cancel out";
  s.release(1);
  EXPECT_EQ(s.buttonsAxis(), -1);
  EXPECT_FALSE(s.grab(3, {640, 100})) << "away from the arrows";
  s.releaseAll();

  s.layout({1280, 720}, SteerMode::Wheel);
  const Vec2 c = s.wheelCentre();
  ASSERT_TRUE(s.grab(1, {c.x - 60, c.y}));
  EXPECT_FALSE(s.grab(2, {c.x, c.y + 60})) << "one hand on the wheel";
  // Round past the back: the turn goes on and stops at full lock.
  for (Vec2 p :
       {Vec2{c.x, c.y - 60}, Vec2{c.x + 60, c.y}, Vec2{c.x, c.y + 60}, Vec2{c.x - 60, c.y}})
    s.drag(1, p);
  EXPECT_EQ(s.wheelDegrees(), TouchSteering::kWheelTurn);
  s.drag(1, {c.x + 2, c.y + 1});  // at the hub: held as it is
  EXPECT_EQ(s.wheelDegrees(), TouchSteering::kWheelTurn);
  s.apply(0.1f);
  EXPECT_EQ(Input::axis("wheel"), 1);
  s.release(1);
  s.apply(0.1f);
  EXPECT_GT(Input::axis("wheel"), 0);
  EXPECT_LT(Input::axis("wheel"), 1);

  s.layout({1280, 720}, SteerMode::Tilt);
  EXPECT_FALSE(s.grab(1, c)) << "tilt has nothing on screen to hold";
  s.setTilt(15);
  s.apply(0);
  EXPECT_FLOAT_EQ(Input::axis("tilt"), 15 / TouchSteering::kTiltFullLock);
  s.setTilt(-90);
  s.apply(0);
  EXPECT_EQ(Input::axis("tilt"), -1);
  Input::reset();
}

}  // namespace
}  // namespace rt::desktop
