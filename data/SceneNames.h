// Scene names the scripts build or share.
#pragma once

#include <string>
#include <string_view>

namespace SceneNames {

inline constexpr std::string_view MainMenu = "MainMenuScene";

// Level n is played in its own scene.
inline std::string level(int n) {
  return "T1_L" + std::to_string(n);
}

}  // namespace SceneNames
