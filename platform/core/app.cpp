#include "platform/core/app.h"

#include <cctype>

#include "platform/core/log.h"
#include "platform/core/value.h"

namespace rt {

bool isOpenableUrl(std::string_view url) {
  if (url.empty() || url.front() == '-') return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  auto starts = [&](std::string_view p) {
    if (url.size() < p.size()) return false;
    for (size_t i = 0; i < p.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    return true;
  };
  return (starts("http://") && url.size() > 7) || (starts("https://") && url.size() > 8);
}

bool HeadlessApp::openUrl(std::string_view url) {
  if (!isOpenableUrl(url)) {
    Log::error("refused to open " + Value(url).toString() + ": only http and https addresses");
    return false;
  }
  openedUrls.emplace_back(url);
  return true;
}

namespace {
AppServices* gApp = nullptr;
}

void App::use(AppServices* services) {
  gApp = services;
}
AppServices& App::get() {
  return gApp ? *gApp : headless();
}
HeadlessApp& App::headless() {
  static HeadlessApp h;
  return h;
}

}  // namespace rt
