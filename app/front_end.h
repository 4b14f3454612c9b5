// The front end, opened only when the game shows a window (see platform/sdl/frontend.h).
#pragma once

namespace rt {
struct FrontEndModule;
}

namespace roadtest {

// The front end's table from the module beside the executable, opened on the first call; null,
// with a line on the debug log saying why, when there is none or it cannot be opened.
const rt::FrontEndModule* frontEnd();

}  // namespace roadtest
