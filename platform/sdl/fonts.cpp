#include "platform/sdl/fonts.h"

#include <imgui.h>

#include <filesystem>

#include "platform/core/log.h"

namespace rt::desktop {

namespace {
constexpr float kSizes[] = {18, 32, 56, 96};
// Latin with its accents, general punctuation (dashes, quotes, the ellipsis) and the euro sign.
const ImWchar kRanges[] = {0x0020, 0x017F, 0x2010, 0x205E, 0x20AC, 0x20AC, 0};
}  // namespace

void Fonts::load() {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  std::error_code ec;
  fromFiles_ = std::filesystem::exists(kRegularFont, ec) && std::filesystem::exists(kBoldFont, ec);
  if (!fromFiles_) {
    Log::error(std::string("no UI font at ") + kRegularFont +
               " (Debian's fonts-dejavu-core); using the built-in one");
    ImFont* f = atlas->AddFontDefault();
    inspector_ = f;
    regular_ = bold_ = {{13, f}};
    return;
  }
  ImFontConfig cfg;
  cfg.OversampleH = 2;
  inspector_ = atlas->AddFontFromFileTTF(kRegularFont, 15, &cfg, kRanges);
  for (float size : kSizes) {
    // Large glyphs gain nothing from oversampling, and it would quadruple the atlas.
    cfg.OversampleH = size > 40 ? 1 : 2;
    regular_.push_back({size, atlas->AddFontFromFileTTF(kRegularFont, size, &cfg, kRanges)});
    bold_.push_back({size, atlas->AddFontFromFileTTF(kBoldFont, size, &cfg, kRanges)});
  }
}

ImFont* Fonts::pick(float pixels, bool bold) const {
  const auto& list = bold ? bold_ : regular_;
  if (list.empty()) return ImGui::GetFont();
  // The smallest one at least as large: shrinking a glyph stays sharp, growing it blurs.
  for (auto& s : list)
    if (s.size >= pixels) return s.font;
  return list.back().font;
}

}  // namespace rt::desktop
