// The small banners that a level shows cover no control, alert, hint or read-out of any level, at
// the window sizes the game is played at. The driving HUD leaves no room for one, so the banners
// come with the panels that stop the driving (PanelBanner); a level that put them up while
// driving (AdCallingFn or AdsCalling ask for both slots as a scene starts) is caught here too. The
// slots' positions and the two-banner switch are read from the ad manager in the first scene, so
// moving a banner or a HUD element is checked the same way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/AdCallingFn.h"
#include "ads/AdsCalling.h"
#include "ads/PanelBanner.h"
#include "platform/core/engine.h"
#include "platform/sdl/overlays.h"
#include "platform/sdl/ui_layout.h"

namespace rt::desktop {
namespace {

const std::filesystem::path kScenes = std::filesystem::path(ROADTEST_ASSET_DIR) / "scenes";

struct Slots {
  std::vector<ads::AdPosition> shown;  // the small banners a scene's AdCallingFn puts up
};

Slots bannerSlots() {
  std::ifstream in(kScenes / "Splash.json");
  const nlohmann::json splash = nlohmann::json::parse(in);
  for (const auto& object : splash.at("objects"))
    for (const auto& script : object.value("scripts", nlohmann::json::array()))
      if (script.at("class") == "VexaAdmobAdsManager") {
        Slots s;
        if (script.value("TwoBanners", false))
          s.shown.push_back(static_cast<ads::AdPosition>(script.value("banner1", 0)));
        s.shown.push_back(static_cast<ads::AdPosition>(script.value("banner2", 0)));
        return s;
      }
  ADD_FAILURE() << "Splash.json has no VexaAdmobAdsManager";
  return {};
}

std::vector<std::string> levelScenes() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kScenes)) {
    const std::string name = entry.path().stem().string();
    if (name.rfind("T1_L", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void showTree(GameObject& o) {
  o.setActive(true);
  for (GameObject* child : o.children()) showTree(*child);
}

// Whether the small banners are up: a live component that shows them.
bool bannersUp(const Engine& engine) {
  for (const auto& o : engine.objects())
    if (o->live() && (o->getComponent<PanelBanner>() || o->getComponent<AdCallingFn>() ||
                      o->getComponent<AdsCalling>()))
      return true;
  return false;
}

bool under(const GameObject* o, const GameObject* panel) {
  for (; o; o = o->parent())
    if (o == panel) return true;
  return false;
}

bool overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// What the player must be able to see or reach: controls, every text (alerts, hints, signs,
// read-outs, captions) and the HUD's small pictures such as the mirror; a panel's backdrop may
// lie under a banner.
bool mustStayClear(const UiNode& n, Vec2 window) {
  const bool small = n.rect.w * n.rect.h < 0.1f * window.x * window.y;
  return n.handlesPointer() || (n.label && !n.label->text.empty()) || (n.image && small);
}

TEST(BannerLayout, NoBannerOfALevelCoversAControlAlertOrHint) {
  const Slots slots = bannerSlots();
  ASSERT_FALSE(slots.shown.empty());
  const std::vector<std::string> levels = levelScenes();
  ASSERT_GE(levels.size(), 6u);
  // The driving HUD with every alert, sign and hint up at once, then each panel that comes over it.
  const char* const states[] = {"Canvas/Drive", "Canvas/TutorialPanel", "Canvas/PausePanel",
                                "Canvas/LevelComplete", "Canvas/LevelFailed"};
  const Vec2 windows[] = {{1024, 768}, {1280, 720}, {1920, 1080}};
  int checked = 0;
  for (const std::string& level : levels) {
    for (const char* state : states) {
      Engine engine;
      ASSERT_TRUE(engine.loadSceneFile(kScenes / (level + ".json"))) << level;
      GameObject* panel = engine.find(state);
      if (!panel) continue;  // a race has no tutorial, ...
      showTree(*panel);
      const bool driving = std::string(state) == "Canvas/Drive";
      if (!bannersUp(engine)) continue;
      EXPECT_FALSE(driving) << level << ": banners over the driving HUD";
      ++checked;
      for (Vec2 window : windows) {
        std::vector<UiNode> nodes;
        layoutUi(engine, window, nodes);
        for (ads::AdPosition slot : slots.shown) {
          const ScreenRect banner = bannerRect(ads::AdSize::Banner, slot, window);
          for (const UiNode& n : nodes)
            // A panel's backdrop hides the HUD under it: what it holds is what must stay clear.
            if ((driving || under(n.object, panel)) && mustStayClear(n, window) &&
                overlap(banner, n.rect))
              ADD_FAILURE() << level << " " << window.x << "x" << window.y << ": the banner at "
                            << static_cast<int>(slot) << " covers " << n.object->path() << " ("
                            << n.rect.x << ", " << n.rect.y << ", " << n.rect.w << " x " << n.rect.h
                            << ")";
        }
      }
    }
  }
  EXPECT_GT(checked, static_cast<int>(levels.size())) << "the panels' banners were never up";
}

}  // namespace
}  // namespace rt::desktop
