// Looks at a screenshot. Usage: frontend_shot_check FILE CHECK...
//   size W H                    the picture is W x H
//   colour X Y W H #rrggbb TOL  every pixel of the rectangle is that colour, within TOL per channel
//   absent X Y W H #rrggbb TOL  no pixel of the rectangle is that colour
//   some X Y W H #rrggbb TOL N  at least N pixels of the rectangle are that colour (a car, text)
//   varied X Y W H N            the rectangle holds at least N distinct colours (to 1/16 per
//                               channel): something was drawn there
// Prints one line per check and exits 1 if any fails.
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

struct Picture {
  int w = 0, h = 0;
  unsigned char* px = nullptr;
  const unsigned char* at(int x, int y) const { return px + (static_cast<size_t>(y) * w + x) * 3; }
};

bool parseColour(const std::string& s, int rgb[3]) {
  if (s.size() != 7 || s[0] != '#') return false;
  for (int i = 0; i < 3; ++i)
    rgb[i] = static_cast<int>(std::strtol(s.substr(1 + 2 * i, 2).c_str(), nullptr, 16));
  return true;
}

struct Area {
  int x, y, w, h;
};

bool inside(const Picture& p, const Area& a) {
  return a.x >= 0 && a.y >= 0 && a.w > 0 && a.h > 0 && a.x + a.w <= p.w && a.y + a.h <= p.h;
}

// Pixels of the area within `tol` of the colour.
long matching(const Picture& p, const Area& a, const int rgb[3], int tol) {
  long n = 0;
  for (int y = a.y; y < a.y + a.h; ++y)
    for (int x = a.x; x < a.x + a.w; ++x) {
      const unsigned char* c = p.at(x, y);
      if (std::abs(c[0] - rgb[0]) <= tol && std::abs(c[1] - rgb[1]) <= tol &&
          std::abs(c[2] - rgb[2]) <= tol)
        ++n;
    }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: frontend_shot_check FILE CHECK...\n");
    return 2;
  }
  Picture p;
  int channels = 0;
  p.px = stbi_load(argv[1], &p.w, &p.h, &channels, 3);
  if (!p.px) {
    std::printf("FAIL %s cannot be read: %s\n", argv[1], stbi_failure_reason());
    return 1;
  }
  std::vector<std::string> a(argv + 2, argv + argc);
  bool ok = true;
  auto report = [&](bool pass, const std::string& what) {
    std::printf("%s %s\n", pass ? "ok  " : "FAIL", what.c_str());
    ok = ok && pass;
  };
  for (size_t i = 0; i < a.size();) {
    const std::string& kind = a[i];
    auto num = [&](size_t k) { return std::atoi(a.at(i + k).c_str()); };
    if (kind == "size") {
      report(p.w == num(1) && p.h == num(2),
             "size " + std::to_string(p.w) + " x " + std::to_string(p.h));
      i += 3;
      continue;
    }
    Area area{num(1), num(2), num(3), num(4)};
    std::string where = a[i + 1] + "," + a[i + 2] + " " + a[i + 3] + "x" + a[i + 4];
    if (!inside(p, area)) {
      report(false, kind + " " + where + ": outside the picture");
      return 1;
    }
    if (kind == "colour" || kind == "absent" || kind == "some") {
      int rgb[3];
      if (!parseColour(a.at(i + 5), rgb)) {
        report(false, "bad colour " + a[i + 5]);
        return 1;
      }
      long n = matching(p, area, rgb, num(6));
      long all = static_cast<long>(area.w) * area.h;
      if (kind == "colour")
        report(n == all, "colour " + a[i + 5] + " at " + where + ": " + std::to_string(n) + " of " +
                             std::to_string(all) + " pixels");
      else if (kind == "absent")
        report(n == 0, "absent " + a[i + 5] + " at " + where + ": " + std::to_string(n) +
                           " pixels have it");
      else
        report(n >= num(7), "some " + a[i + 5] + " at " + where + ": " + std::to_string(n) +
                                " pixels, at least " + a.at(i + 7) + " wanted");
      i += kind == "some" ? 8 : 7;
    } else if (kind == "varied") {
      std::set<int> colours;
      for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x) {
          const unsigned char* c = p.at(x, y);
          colours.insert((c[0] >> 4) << 8 | (c[1] >> 4) << 4 | (c[2] >> 4));
        }
      report(static_cast<int>(colours.size()) >= num(5),
             "varied " + where + ": " + std::to_string(colours.size()) + " colours");
      i += 6;
    } else {
      report(false, "unknown check " + kind);
      return 1;
    }
  }
  stbi_image_free(p.px);
  return ok ? 0 : 1;
}
