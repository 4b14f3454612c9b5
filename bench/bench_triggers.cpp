// The "triggers" workload: cars driving through a field of static trigger volumes.
//
// A ground plane at y = 0; a grid of box volumes, half-extents (2, 2, 2), centred at
// (10 ix, 2, 10 iz), that see only cars and count their own enters and exits; 20 cars, boxes of
// half-extents (2.25, 0.75, 1.0), 1,200 kg, no friction, no sleeping, no drag, rotation locked,
// car i starting at (-15, 0.75, 10 i) with its velocity set before every step to
// (4.5 + 0.1 i, its current vertical speed, 0). 3,000 steps of 0.02 s.
//
// Prints the median time per step over several runs, the peak memory of the process and the
// totals; for the 40 x 25 grid the totals must be entered 642, exited 626, inside 16. A 80 x 50
// grid (4,000 volumes) and an empty one show how the cost grows with the number of volumes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/physics/physics_world.h"

namespace {

using namespace rt;
using namespace rt::phys;

constexpr uint32_t kGroundLayer = 1;
constexpr uint32_t kCarLayer = 2;
constexpr uint32_t kVolumeLayer = 4;
constexpr int kCars = 20;
constexpr int kSteps = 3000;
constexpr float kDt = 0.02f;

struct Result {
  double usPerStep = 0;
  long entered = 0;
  long exited = 0;
  long inside = 0;
};

Result run(int gridX, int gridZ) {
  PhysicsWorld world;
  ColliderDesc ground;
  ground.shape = ShapeKind::Plane;
  ground.layers = kGroundLayer;
  world.addCollider({}, ground);

  const int volumes = gridX * gridZ;
  for (int ix = 0; ix < gridX; ++ix) {
    for (int iz = 0; iz < gridZ; ++iz) {
      ColliderDesc v;
      v.halfExtents = {2, 2, 2};
      v.position = {10.0f * static_cast<float>(ix), 2, 10.0f * static_cast<float>(iz)};
      v.trigger = true;
      v.layers = kVolumeLayer;
      v.mask = kCarLayer;
      v.user = static_cast<uint64_t>(ix * gridZ + iz);
      world.addCollider({}, v);
    }
  }

  std::vector<BodyId> cars;
  for (int i = 0; i < kCars; ++i) {
    BodyDesc car;
    car.mass = 1200;
    car.friction = 0;
    car.canSleep = false;
    car.drag = 0;
    car.angularDrag = 0;
    car.lockRotation = kAxisAll;
    car.position = {-15, 0.75f, 10.0f * static_cast<float>(i)};
    BodyId body = world.createBody(car);
    ColliderDesc box;
    box.halfExtents = {2.25f, 0.75f, 1.0f};
    box.layers = kCarLayer;
    world.addCollider(body, box);
    cars.push_back(body);
  }

  std::vector<long> entered(static_cast<size_t>(volumes), 0);
  std::vector<long> exited(static_cast<size_t>(volumes), 0);
  const auto start = std::chrono::steady_clock::now();
  for (int s = 0; s < kSteps; ++s) {
    for (int i = 0; i < kCars; ++i) {
      const Vec3 v = world.velocity(cars[static_cast<size_t>(i)]);
      world.setVelocity(cars[static_cast<size_t>(i)],
                        {4.5f + 0.1f * static_cast<float>(i), v.y, 0});
    }
    world.step(kDt);
    for (const ContactEvent& e : world.events()) {
      if (e.kind == EventKind::TriggerEnter) ++entered[e.selfUser];
      if (e.kind == EventKind::TriggerExit) ++exited[e.selfUser];
    }
  }
  const auto end = std::chrono::steady_clock::now();

  Result r;
  r.usPerStep = std::chrono::duration<double, std::micro>(end - start).count() / kSteps;
  for (size_t i = 0; i < entered.size(); ++i) {
    r.entered += entered[i];
    r.exited += exited[i];
    r.inside += entered[i] - exited[i];
  }
  return r;
}

long peakKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The grids are run in turn, round after round, so that a slow spell of the machine spreads
// over all of them instead of skewing one.
std::vector<Result> medians(int runs, const std::vector<std::pair<int, int>>& grids) {
  std::vector<std::vector<Result>> all(grids.size());
  for (int r = 0; r < runs; ++r) {
    for (size_t g = 0; g < grids.size(); ++g)
      all[g].push_back(run(grids[g].first, grids[g].second));
  }
  std::vector<Result> out;
  for (auto& results : all) {
    std::sort(results.begin(), results.end(),
              [](const Result& a, const Result& b) { return a.usPerStep < b.usPerStep; });
    out.push_back(results[results.size() / 2]);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
  }
  std::printf("triggers: %d cars, %d steps of %.2f s, median of %d runs\n", kCars, kSteps, kDt,
              runs);

  const long peakBefore = peakKb();
  const Result single = run(40, 25);
  const long peakOne = peakKb();
  const std::vector<Result> m = medians(runs, {{40, 25}, {80, 50}, {0, 0}});
  const Result& main = m[0];
  const bool match = main.entered == 642 && main.exited == 626 && main.inside == 16 &&
                     single.entered == 642 && single.exited == 626 && single.inside == 16;
  std::printf("  1000 volumes (40x25): %8.2f us/step  entered %ld exited %ld inside %ld  [%s]\n",
              main.usPerStep, main.entered, main.exited, main.inside,
              match ? "totals match 642/626/16" : "TOTALS DO NOT MATCH 642/626/16");
  std::printf("  4000 volumes (80x50): %8.2f us/step  entered %ld exited %ld inside %ld\n",
              m[1].usPerStep, m[1].entered, m[1].exited, m[1].inside);
  std::printf("     0 volumes        : %8.2f us/step  (cars and ground only)\n", m[2].usPerStep);
  std::printf(
      "  peak memory (VmHWM): %ld kB at start, %ld kB after one 1000-volume run, "
      "%ld kB after all runs\n",
      peakBefore, peakOne, peakKb());
  return match ? 0 : 1;
}
