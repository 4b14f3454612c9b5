// The physics tests' fixed step: the game's own, fifty steps a second.
#pragma once

namespace rt::phys {
inline constexpr float kDt = 0.02f;
}  // namespace rt::phys
