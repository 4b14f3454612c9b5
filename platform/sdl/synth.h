// The game's sounds, made in code: short effects and the level music, named by AudioClip::synth.
// Every sound is mono float samples from -1 to 1 and lasts exactly the clip's length, so the mixer
// and the audio recorder agree on when it ends; the looping ones ("engine", "music") join up
// without a click when repeated.
#pragma once

#include <string_view>
#include <vector>

namespace rt::desktop {

// The names synthesize() knows, for the catalogue's writers and the tests.
const std::vector<std::string_view>& synthNames();

// `seconds` is clamped to 0.01..600. False, with a quiet placeholder tone in `out`, for a name
// it does not know.
bool synthesize(std::string_view name, float seconds, int sampleRate, std::vector<float>& out);

}  // namespace rt::desktop
