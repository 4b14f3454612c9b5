// The UI's typefaces: DejaVu Sans (Debian's fonts-dejavu-core), regular and bold, rasterised at a
// few sizes so that text of any size is drawn from a nearby one and stays crisp. Where DejaVu is
// missing, Dear ImGui's built-in font stands in.
#pragma once

#include <vector>

struct ImFont;

namespace rt::desktop {

inline constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class Fonts {
 public:
  // Adds the fonts to Dear ImGui's atlas; call before its first frame.
  void load();
  // The font to draw `pixels`-high text with.
  ImFont* pick(float pixels, bool bold) const;
  ImFont* inspector() const { return inspector_; }
  bool fromFiles() const { return fromFiles_; }

 private:
  struct Sized {
    float size;
    ImFont* font;
  };
  std::vector<Sized> regular_, bold_;
  ImFont* inspector_ = nullptr;
  bool fromFiles_ = false;
};

}  // namespace rt::desktop
