// The front end linked into the executable (the browser build, which opens no modules): the same
// table the desktop's module hands out, always there.
#include "front_end.h"

#include "platform/sdl/frontend.h"

namespace roadtest {

const rt::FrontEndModule* frontEnd() {
  return rt::frontEndTable();
}

}  // namespace roadtest
