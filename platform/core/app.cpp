/*
 * Lets trimmed http or https addresses through to the system and turns the rest away, and hands
 * callers the registered services or, with none registered, the built-in headless ones.
 */
#include "platform/core/app.h"

#include <cctype>

#include "platform/core/log.h"
#include "platform/core/value.h"

namespace rt {

std::optional<std::string> openableUrl(std::string_view url) {
  // The unsigned cast keeps UTF-8 bytes, negative where char is signed, from being trimmed as
  // control characters.
  auto edge = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!url.empty() && edge(url.front())) url.remove_prefix(1);
  while (!url.empty() && edge(url.back())) url.remove_suffix(1);
  if (url.empty() || url.front() == '-') return std::nullopt;
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
  auto starts = [&](std::string_view p) {
    if (url.size() <= p.size()) return false;
    for (size_t i = 0; i < p.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    return true;
  };
  if (!starts("http://") && !starts("https://")) return std::nullopt;
  return std::string(url);
}

bool HeadlessApp::openUrl(std::string_view url) {
  requestedUrls.emplace_back(url);
  auto ok = openableUrl(url);
  if (!ok) {
    Log::error("refused to open " + Value(url).toString() + ": only http and https addresses");
    return false;
  }
  openedUrls.push_back(*ok);
  return true;
}

namespace {
AppServices* gApp = nullptr;
}

void App::use(AppServices* services) {
  // Not owned, so the services must outlive their use here; null brings the headless ones back.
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
