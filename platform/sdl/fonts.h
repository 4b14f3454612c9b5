// The UI's typefaces: DejaVu Sans, regular and bold, shipped with the game in assets/fonts/ (from
// Debian's fonts-dejavu-core, with its licence beside them), rasterised at a few sizes so that text
// of any size is drawn from a nearby one and stays crisp. Where the files are missing, Dear
// ImGui's built-in font stands in.
#pragma once

#include <filesystem>
#include <vector>

struct ImFont;

namespace rt::desktop {

// Under the asset folder.
inline constexpr const char* kRegularFont = "fonts/DejaVuSans.ttf";
inline constexpr const char* kBoldFont = "fonts/DejaVuSans-Bold.ttf";

class Fonts {
 public:
  // Adds the fonts of `assetDir` to Dear ImGui's atlas; call before its first frame.
  void load(const std::filesystem::path& assetDir);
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
