// The front end's door when it is built as a module (roadtest_window): the game opens it with
// dlopen only to show a window, and finds this one function by name.
#include "platform/sdl/frontend.h"

extern "C" __attribute__((visibility("default"))) const rt::FrontEndModule* roadtest_front_end() {
  return rt::frontEndTable();
}
