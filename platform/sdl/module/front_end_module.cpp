// The front end's door when it is built as a module (roadtest_window): the game opens it with
// dlopen only to show a window, and finds this one function by name.
#include "platform/sdl/frontend.h"

extern "C" __attribute__((visibility("default"))) const rt::FrontEndModule* roadtest_front_end() {
  static const rt::FrontEndModule table{
      rt::FrontEndModule::kVersion,
      [](rt::Engine& engine, const std::string& scene, const std::string& scenario,
         const std::string& screenshot, double after,
         const std::function<void(rt::ScenarioRunner&)>& prepare,
         const std::function<int(int)>& atEnd) {
        return rt::runWindow(engine, scene, scenario, screenshot, after, prepare, atEnd);
      }};
  return &table;
}
