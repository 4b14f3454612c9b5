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

void Fonts::load(const std::filesystem::path& assetDir) {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  const std::string regular = (assetDir / kRegularFont).string();
  const std::string bold = (assetDir / kBoldFont).string();
  std::error_code ec;
  fromFiles_ = std::filesystem::exists(regular, ec) && std::filesystem::exists(bold, ec);
  if (!fromFiles_) {
    Log::error("no UI font at " + regular + " and " + bold + "; using the built-in one");
    ImFont* f = atlas->AddFontDefault();
    inspector_ = f;
    regular_ = bold_ = {{13, f}};
    return;
  }
  ImFontConfig cfg;
  cfg.OversampleH = 2;
  inspector_ = atlas->AddFontFromFileTTF(regular.c_str(), 15, &cfg, kRanges);
  for (float size : kSizes) {
    // Large glyphs gain nothing from oversampling, and it would quadruple the atlas.
    cfg.OversampleH = size > 40 ? 1 : 2;
    regular_.push_back({size, atlas->AddFontFromFileTTF(regular.c_str(), size, &cfg, kRanges)});
    bold_.push_back({size, atlas->AddFontFromFileTTF(bold.c_str(), size, &cfg, kRanges)});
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
