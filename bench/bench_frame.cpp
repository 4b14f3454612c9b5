// Frame time of the desktop front end on a level-sized scene: 2,000 drawn objects (a town of
// buildings, road, posts, cones, trees and cars) and 200 UI elements, in a 1280 x 720 window.
// Each frame is timed whole: the game's frame, collecting and drawing the 3D view and the UI, and
// presenting. Three views: down a street (part of the town culled), from above (all of it), and
// down the street again with traffic: the cars driving, posts blinking, a HUD value changing.
//
// Needs a display: xvfb-run -a -s "-screen 0 1280x720x24" build/<preset>/bench/bench_frame
// [--frames N] [--quality low|medium|high] [--view street|overview|traffic] [DIR]. With DIR, a
// picture of each view is written there, to see what was measured. N frames are timed in each
// view (300 unless given: fewer for a run under a profiler); --quality and --view time only the
// one named, for a profiler.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#ifdef ROADTEST_HAS_FRONTEND
#include <chrono>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/look.h"
#include "platform/sdl/desktop_frontend.h"
#include "platform/ui/ui.h"

namespace {

std::string num(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3g", v);
  return b;
}

std::string vec(float x, float y, float z) {
  char b[96];
  std::snprintf(b, sizeof b, "[%.3g, %.3g, %.3g]", x, y, z);
  return b;
}

std::string object(const std::string& name, const std::string& mesh, float x, float y, float z,
                   float sx, float sy, float sz, const std::string& colour, float yaw = 0,
                   const std::string& material = "") {
  return "{\"name\": \"" + name + "\", \"position\": " + vec(x, y, z) +
         ", \"rotation\": " + vec(0, yaw, 0) +
         ", \"scripts\": [{\"class\": \"Renderer\", \"mesh\": \"" + mesh +
         "\", \"size\": " + vec(sx, sy, sz) + ", \"color\": " + colour +
         (material.empty() ? "" : ", \"material\": \"" + material + "\"") + "}]}";
}

// 2,000 renderers on a 20 x 20 block grid, 12 m apart.
std::string town(int& count) {
  std::vector<std::string> o;
  const char* wall[] = {"\"#d9c7a7\"", "\"#b8b0a4\"", "\"#c98a6b\"", "\"#9fb2c2\"", "\"#e2dccb\""};
  o.push_back(object("Ground", "plane", 120, 0, 120, 400, 1, 400, "\"#ffffff\"", 0, "TownGrass"));
  for (int i = 0; i < 20; ++i) {
    o.push_back(object("RoadX" + std::to_string(i), "box", 120, 0.02f, i * 12.0f, 260, 0.04f, 4,
                       "\"#ffffff\"", 0, "TownAsphalt"));
    o.push_back(object("RoadZ" + std::to_string(i), "box", i * 12.0f, 0.02f, 120, 4, 0.04f, 260,
                       "\"#ffffff\"", 0, "TownAsphalt"));
  }
  int k = 0;
  for (int bx = 0; bx < 20; ++bx)
    for (int bz = 0; bz < 20; ++bz, ++k) {
      float cx = bx * 12.0f + 6, cz = bz * 12.0f + 6;
      float h = 4.0f + static_cast<float>((bx * 7 + bz * 13) % 9) * 2.0f;
      const char* facade[] = {"TownBrick", "TownPlaster", "TownGlass"};
      o.push_back(object("House" + std::to_string(k), "box", cx, h / 2, cz, 6, h, 6, wall[k % 5], 0,
                         facade[k % 3]));
      o.push_back(object("Trunk" + std::to_string(k), "cylinder", cx + 4, 0.8f, cz + 4, 0.3f, 1.6f,
                         0.3f, "\"#7a5634\""));
      o.push_back(object("Tree" + std::to_string(k), "sphere", cx + 4, 2.2f, cz + 4, 2, 2, 2,
                         "\"#3f8a3a\""));
      o.push_back(object("Post" + std::to_string(k), "cylinder", cx - 4.5f, 1, cz - 4.5f, 0.2f, 2,
                         0.2f, "\"#f2f2f2\""));
    }
  for (int i = 0; o.size() < 1850; ++i)
    o.push_back(object("Cone" + std::to_string(i), "cone", (i % 20) * 12.0f + 1.5f, 0.35f,
                       (i / 20) * 12.0f + 3, 0.4f, 0.7f, 0.4f, "\"#ff7a1a\""));
  for (int i = 0; o.size() < 1960; ++i)
    o.push_back(object("Car" + std::to_string(i), "car", (i % 20) * 12.0f - 1, 0.62f,
                       (i / 20) * 24.0f + 6, 1.8f, 1.2f, 4, "\"#c8282d\"", 0));
  for (int i = 0; o.size() < 2000; ++i)
    o.push_back(object("Arrow" + std::to_string(i), "arrow", 1, 0.06f, i * 6.0f, 1.2f, 0.04f, 1.6f,
                       "\"#ffffff\""));
  count = static_cast<int>(o.size());
  std::string s;
  for (auto& x : o) s += (s.empty() ? "" : ",\n") + x;
  return s;
}

std::string layout(float x, float y, float w, float h) {
  return "{\"class\": \"RectLayout\", \"anchorMin\": [0, 0], \"anchorMax\": [0, 0], \"pivot\": [0, "
         "0], \"position\": [" +
         num(x) + ", " + num(y) + "], \"size\": [" + num(w) + ", " + num(h) + "]}";
}

// 200 UI elements laid out as a busy level HUD: 40 cards in four rows along the top and bottom
// edges (about two fifths of the screen), each a translucent panel with a title, a value, a button
// and a bar or a gauge.
std::string hud(int& count) {
  std::vector<std::string> panels;
  count = 0;
  const float rows[] = {632, 548, 92, 8};  // from the bottom of the 720-high canvas
  for (int i = 0; i < 40; ++i) {
    float x = static_cast<float>(i % 10) * 126 + 10, y = rows[i / 10];
    std::string id = std::to_string(i);
    std::string fill =
        i % 2 ? "{\"class\": \"FillImage\", \"color\": \"#ffd23c\", \"fillAmount\": 0.6}"
              : "{\"class\": \"FillImage\", \"color\": \"#ff5a3c\", \"direction\": "
                "\"radial\", \"fillAmount\": 0.7}";
    panels.push_back(
        "{\"name\": \"Panel" + id + "\", \"scripts\": [" + layout(x, y, 120, 80) +
        ", {\"class\": \"Image\", \"color\": [0.1, 0.15, 0.25, 0.6]}], \"children\": [" +
        "{\"name\": \"Title\", \"scripts\": [" + layout(6, 56, 108, 20) +
        ", {\"class\": \"Label\", \"text\": \"Checkpoint " + id +
        "\", \"fontSize\": 15, \"color\": \"#ffffff\", \"bold\": true}]}," +
        "{\"name\": \"Value\", \"scripts\": [" + layout(6, 34, 70, 20) +
        ", {\"class\": \"Label\", \"text\": \"" + std::to_string(i * 37 % 100) +
        " km/h\", \"fontSize\": 16, \"color\": \"#e8f0ff\"}]}," +
        "{\"name\": \"Go\", \"scripts\": [" + layout(6, 6, 64, 24) +
        ", {\"class\": \"Button\", \"color\": \"#2fb45a\"}]}," +
        "{\"name\": \"Bar\", \"scripts\": [" + layout(78, 6, 36, 36) + ", " + fill + "]}]}");
    count += 5;
  }
  std::string s;
  for (auto& x : panels) s += (s.empty() ? "" : ",\n") + x;
  return "{\"name\": \"Canvas\", \"scripts\": [{\"class\": \"Canvas\"}], \"children\": [" + s +
         "]}";
}

struct Figures {
  double median, p95, worst;
  double cpu = 0;  // the process's CPU time per frame, every thread (the rasteriser's included)
};

Figures figures(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back()};
}

double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// What moves in a level, done by the bench in each timed frame as the game's scripts would do it:
// every car drives along its street and comes round again, every tenth post blinks twice a second,
// the first card's speed changes.
class Traffic {
 public:
  explicit Traffic(rt::Engine& engine) {
    for (auto& o : engine.objects()) {
      const std::string& n = o->name();
      if (n.rfind("Car", 0) == 0) cars_.push_back(o.get());
      if (n.rfind("Post", 0) == 0 && std::atoi(n.c_str() + 4) % 10 == 0)
        posts_.push_back(o->getComponent<rt::Renderer>());
    }
    if (rt::GameObject* v = engine.find("Canvas/Panel0/Value"))
      speed_ = v->getComponent<rt::Label>();
  }
  void step() {
    ++frame_;
    for (rt::GameObject* c : cars_) {
      rt::Vec3 p = c->transform().position();
      p.z += 0.25f;  // 15 m/s
      if (p.z > 240) p.z -= 240;
      c->transform().setPosition(p);
    }
    if (frame_ % 15 == 0)
      for (rt::Renderer* r : posts_)
        r->color = frame_ % 30 ? rt::Color{1, 0.75f, 0.1f, 1} : rt::Color{0.95f, 0.95f, 0.95f, 1};
    if (speed_) speed_->text = std::to_string(frame_ % 120) + " km/h";
  }

 private:
  std::vector<rt::GameObject*> cars_;
  std::vector<rt::Renderer*> posts_;
  rt::Label* speed_ = nullptr;
  int frame_ = 0;
};

// Whole frames, as the player gets them, after 30 to settle.
Figures measure(rt::Engine& engine, rt::desktop::Frontend& front, int frames, Traffic* traffic) {
  std::vector<double> ms;
  double cpu0 = 0;
  for (int i = 0; i < frames + 30; ++i) {
    if (i == 30) cpu0 = cpuMs();
    front.pumpEvents();
    front.beforeFrame();
    auto t0 = std::chrono::steady_clock::now();
    if (traffic) traffic->step();
    engine.runFrame(1.0 / 60.0);
    auto t1 = std::chrono::steady_clock::now();
    if (i >= 30) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  Figures f = figures(std::move(ms));
  f.cpu = (cpuMs() - cpu0) / frames;
  return f;
}

// The median of each stage, with OpenGL waited for after the 3D view and after the UI so that
// each holds its own pixels: wall-clock time, and CPU time of every thread. Those waits cost time
// of their own, so the stages add up to more than a whole frame above.
void printSplit(rt::Engine& engine, rt::desktop::Frontend& front, int frames, Traffic* traffic) {
  std::vector<double> game, cpu[5], wall[5];
  front.setStageTiming(true);
  for (int i = 0; i < frames + 10; ++i) {
    front.pumpEvents();
    front.beforeFrame();
    auto t0 = std::chrono::steady_clock::now();
    if (traffic) traffic->step();
    engine.runFrame(1.0 / 60.0);
    auto t1 = std::chrono::steady_clock::now();
    if (i < 10) continue;
    const auto& s = front.stats();
    game.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count() - s.drawMs);
    const rt::desktop::StageTime* stages[5] = {&s.collect, &s.scene, &s.uiBuild, &s.uiDraw,
                                               &s.present};
    for (int k = 0; k < 5; ++k) {
      wall[k].push_back(stages[k]->ms);
      cpu[k].push_back(stages[k]->cpuMs);
    }
  }
  front.setStageTiming(false);
  const char* names[5] = {"3D collect", "3D draw", "UI build", "UI draw", "present"};
  std::printf("           split, ms (cpu): game %.2f", figures(game).median);
  for (int k = 0; k < 5; ++k)
    std::printf("  %s %.2f (%.2f)", names[k], figures(wall[k]).median, figures(cpu[k]).median);
  std::printf("\n");
}

void setCamera(rt::Engine& engine, rt::Vec3 at, rt::Vec3 angles) {
  rt::GameObject* cam = engine.find("Camera");
  cam->transform().setPosition(at);
  cam->transform().setEulerAngles(angles);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 300;
  std::string shots, onlyQuality, onlyView;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--frames" && i + 1 < argc)
      frames = std::max(1, std::atoi(argv[++i]));
    else if (std::string(argv[i]) == "--quality" && i + 1 < argc)
      onlyQuality = argv[++i];
    else if (std::string(argv[i]) == "--view" && i + 1 < argc)
      onlyView = argv[++i];
    else
      shots = argv[i];
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::printf("bench_frame needs a display: xvfb-run -a -s \"-screen 0 1280x720x24\" %s\n",
                "bench_frame");
    return 1;
  }
  rt::Log::setStderrLevel(rt::LogLevel::Error);
  rt::Engine engine;
  int objects = 0, elements = 0;
  std::string scene =
      "{\"objects\": [\n"
      "{\"name\": \"Sun\", \"rotation\": [50, -30, 0], \"scripts\": [{\"class\": "
      "\"Light\"}]},\n"
      "{\"name\": \"Camera\", \"scripts\": [{\"class\": \"Camera\"}]},\n" +
      town(objects) + ",\n" + hud(elements) + "]}";
  if (!engine.loadSceneText(scene, "bench town")) return 1;
  rt::desktop::Frontend front(engine);
  rt::desktop::FrontendOptions options;
  options.vsync = false;
  options.liveInput = false;
  options.pauseOnFocusLoss = false;
  options.sound = false;
  options.width = 1280;
  options.height = 720;
  if (!front.open(options)) return 1;
  int w = 0, h = 0;
  front.window().pixelSize(w, h);
  std::printf("frame time, %d x %d, %d renderers, %d UI elements\n", w, h, objects, elements);
  Traffic traffic(engine);
  struct View {
    const char* name;
    rt::Vec3 at, angles;
    bool moving;
  } views[] = {{"street", {-1, 1.8f, -8}, {4, 0, 0}, false},
               {"overview", {120, 260, -60}, {55, 0, 0}, false},
               {"traffic", {-1, 1.8f, -8}, {4, 0, 0}, true}};
  // The menu's three choices: low, medium and high.
  const struct {
    const char* name;
    int level;
  } qualities[] = {{"low", 1}, {"medium", 3}, {"high", 5}};
  for (auto& q : qualities) {
    if (!onlyQuality.empty() && onlyQuality != q.name) continue;
    front.app().setQualityLevel(q.level, true);
    std::printf("quality %s\n", q.name);
    for (auto& v : views) {
      if (!onlyView.empty() && onlyView != v.name) continue;
      setCamera(engine, v.at, v.angles);
      Traffic* moving = v.moving ? &traffic : nullptr;
      Figures f = measure(engine, front, frames, moving);
      if (!shots.empty()) front.captureNow(shots + "/bench_" + v.name + "_" + q.name + ".png");
      const auto& s = front.stats();
      std::printf(
          "  %-8s median %6.2f ms (%5.1f fps)  p95 %6.2f ms  worst %6.2f ms  cpu %6.2f ms | "
          "drawn %zu, culled %zu, %zu triangles, %d draw calls, %zu UI elements\n",
          v.name, f.median, 1000.0 / f.median, f.p95, f.worst, f.cpu, s.drawn, s.culled,
          s.triangles, s.drawCalls, s.uiElements);
      printSplit(engine, front, std::max(1, frames * 2 / 5), moving);
    }
  }
  front.close();
  return 0;
}

#else
int main() {
  std::puts("bench_frame: built without the desktop front end (ROADTEST_FRONTEND=OFF)");
  return 0;
}
#endif
