#include "platform/sdl/web_app.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>
#include <emscripten/html5.h>

#include <optional>

#include "platform/core/log.h"
#include "platform/core/value.h"

// EM_ASM names its arguments $0, $1...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

namespace rt::desktop {

bool WebApp::openUrl(std::string_view url) {
  // The tab gets the very string that was checked (trimmed), never the raw one, as an argument
  // of window.open, not as code.
  std::optional<std::string> checked = openableUrl(url);
  if (!checked) {
    Log::error("refused to open " + Value(url).toString() + ": only http and https addresses");
    return false;
  }
  // (With noopener the browser hands back no window even when the tab opened: nothing to check.)
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer'); }, checked->c_str());
  return true;
}

Reachability WebApp::reachability() const {
  const int online =
      EM_ASM_INT({ return (typeof navigator == 'undefined' || navigator.onLine) ? 1 : 0; });
  return online ? Reachability::ViaLocalArea : Reachability::NotReachable;
}

void WebApp::setOrientation(double beta, double gamma, int screenAngle) {
  // Rolling the device to the right: gamma held upright, beta on its side (which side is up
  // decides the sign).
  double roll = gamma;
  if (screenAngle == 90) roll = beta;
  if (screenAngle == 270 || screenAngle == -90) roll = -beta;
  if (screenAngle == 180) roll = -gamma;
  steer_ = static_cast<float>(roll);
  tiltKnown_ = true;
}

namespace {
EM_BOOL onOrientation(int, const EmscriptenDeviceOrientationEvent* e, void* user) {
  const int angle = EM_ASM_INT({
    if (typeof screen != 'undefined' && screen.orientation) return screen.orientation.angle | 0;
    return (typeof window != 'undefined' && window.orientation) ? window.orientation | 0 : 0;
  });
  static_cast<WebApp*>(user)->setOrientation(e->beta, e->gamma, angle);
  return EM_FALSE;
}
}  // namespace

void WebApp::watchTilt() {
  // Phones that ask the player first are asked by the page on its first tap.
  if (emscripten_set_deviceorientation_callback(this, EM_FALSE, onOrientation) !=
      EMSCRIPTEN_RESULT_SUCCESS)
    Log::debug("this browser reports no device orientation: no tilt steering");
}

}  // namespace rt::desktop

#endif
