// The front end linked into the executable (the browser build, which opens no modules): the same
// table the desktop's module hands out, always there.
#include "front_end.h"

#include "platform/sdl/frontend.h"

namespace roadtest {

const rt::FrontEndModule* frontEnd() {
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

}  // namespace roadtest
