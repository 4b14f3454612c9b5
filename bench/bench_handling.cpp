// The handling of every car of the catalogue, as a learner meets it on a flat road: 0-50 and
// 0-100 km/h, top speed (and with the boost burning), reverse, the stop from 50 km/h and the
// turning circle, next to the showroom ratings they should follow.
//
//   build/<preset>/bench/bench_handling
#include <cstdio>
#include <string>

#include "platform/core/log.h"
#include "platform/vehicle/handling.h"

namespace {

struct Rated {
  const char* model;
  const char* name;
  float acceleration, handling, grip, topSpeed;  // the showroom's bars
};

// As the catalogue in the menu and level scenes lists them.
constexpr Rated kCatalogue[] = {
    {"Car0", "Hatchback", 6.0f, 7.0f, 6.5f, 5.5f}, {"Car1", "Sedan", 6.5f, 7.0f, 7.0f, 6.5f},
    {"Car2", "Pickup", 7.0f, 5.5f, 7.5f, 6.5f},    {"Car3", "Coupe", 8.0f, 8.0f, 7.5f, 8.0f},
    {"Car4", "SUV", 7.5f, 6.5f, 8.5f, 7.5f},       {"Car5", "Roadster", 9.0f, 9.0f, 8.5f, 9.5f},
};

}  // namespace

int main() {
  rt::Log::setStderrLevel(rt::LogLevel::Error);
  std::printf("%-5s %-10s %-19s %6s %7s %6s %6s %6s %7s %7s\n", "car", "name", "ratings A/H/G/T",
              "0-50", "0-100", "top", "boost", "rev", "stop50", "circle");
  std::printf("%-5s %-10s %-19s %6s %7s %6s %6s %6s %7s %7s\n", "", "", "", "s", "s", "km/h",
              "km/h", "km/h", "m", "m");
  int failed = 0;
  for (const Rated& c : kCatalogue) {
    rt::HandlingFigures f = rt::measureHandling(c.model);
    if (!f.ok) {
      std::printf("%-5s could not be driven\n", c.model);
      ++failed;
      continue;
    }
    char ratings[32];
    std::snprintf(ratings, sizeof ratings, "%.1f/%.1f/%.1f/%.1f", c.acceleration, c.handling,
                  c.grip, c.topSpeed);
    std::printf("%-5s %-10s %-19s %6.2f %7.2f %6.1f %6.1f %6.1f %7.2f %7.2f\n", c.model, c.name,
                ratings, f.to50, f.to100, f.topKmh, f.boostTopKmh, f.reverseKmh, f.stop50,
                f.turningCircle);
  }
  return failed ? 1 : 0;
}
