#ifndef __EMSCRIPTEN__  // the browser has its own (web_app.h)
#include "platform/sdl/desktop_app.h"

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/core/log.h"
#include "platform/core/value.h"

extern char** environ;

namespace rt::desktop {

DesktopApp::DesktopApp() : spawn(&DesktopApp::spawnWithoutShell) {}

pid_t DesktopApp::spawnWithoutShell(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    Log::error(std::string("cannot start ") + argv[0] + ": " + std::strerror(rc));
    return -1;
  }
  return pid;
}

bool DesktopApp::openUrl(std::string_view url) {
  // The browser gets the very string that was checked (trimmed), never the raw one.
  std::optional<std::string> checked = openableUrl(url);
  if (!checked) {
    Log::error("refused to open " + Value(url).toString() + ": only http and https addresses");
    return false;
  }
  pid_t pid = spawn({"xdg-open", std::move(*checked)});
  if (pid < 0) return false;
  children_.push_back(pid);
  return true;
}

void DesktopApp::reapChildren() {
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

Reachability DesktopApp::reachability() const {
  // A desktop has no carrier: either a working interface other than loopback, or nothing.
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return Reachability::ViaLocalArea;
  bool up = false;
  for (ifaddrs* i = list; i && !up; i = i->ifa_next) {
    if (!i->ifa_addr) continue;
    int family = i->ifa_addr->sa_family;
    up = (family == AF_INET || family == AF_INET6) && (i->ifa_flags & IFF_UP) &&
         (i->ifa_flags & IFF_RUNNING) && !(i->ifa_flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return up ? Reachability::ViaLocalArea : Reachability::NotReachable;
}

void DesktopApp::setSleepTimeout(int seconds) {
  // The desktop has no timeout of its own to set: "never sleep" holds the screen saver off.
  if (seconds == -1)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

void DesktopApp::setCursor(bool locked, bool visible) {
  if (window_) SDL_SetWindowGrab(window_, locked ? SDL_TRUE : SDL_FALSE);
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void DesktopApp::setQualityLevel(int index, bool) {
  // The front end reads it every frame (RenderQuality::forLevel): a change shows at once.
  quality_ = index;
}

}  // namespace rt::desktop
#endif
