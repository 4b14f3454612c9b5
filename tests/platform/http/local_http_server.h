// A small HTTP/1.1 server on 127.0.0.1 for tests: fixed answers by path, redirects, servers
// that hang up or stall, and a count of the requests each path received. It never listens
// anywhere but the loopback address, and every wait in it is bounded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace rt::test {

struct Route {
  int status = 200;
  std::string body;
  std::string location;     // sent as Location
  double stallSeconds = 0;  // reads the request, then sends nothing for this long
  bool hangUp = false;      // reads the request and closes without a word
  // Sends the head at once, then the body one byte at a time at this rate (0: all at once).
  double dripBytesPerSecond = 0;
};

inline int loopbackSocket(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  assert(fd >= 0);
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  [[maybe_unused]] int rc = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  assert(rc == 0);
  return fd;
}

inline int boundPort(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

// A loopback port that is bound but never listens: every connection to it is refused.
class RefusingPort {
 public:
  RefusingPort() : fd_(loopbackSocket(0)), port_(boundPort(fd_)) {}
  ~RefusingPort() { ::close(fd_); }
  std::string url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }

 private:
  int fd_;
  int port_;
};

class LocalHttpServer {
 public:
  LocalHttpServer() : fd_(loopbackSocket(0)), port_(boundPort(fd_)) {
    ::listen(fd_, 64);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }
  ~LocalHttpServer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    stopped_.notify_all();
    acceptor_.join();
    for (auto& t : connections_) t.join();
    ::close(fd_);
  }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int port() const { return port_; }
  std::string url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  void route(const std::string& path, Route r) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(r);
  }
  size_t hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }
  size_t totalHits() const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (auto& [_, count] : hits_) n += count;
    return n;
  }

 private:
  void acceptLoop() {
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (stop_) return;
      }
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::lock_guard lock(mutex_);
      connections_.emplace_back([this, client] { serve(client); });
    }
  }

  // The request's path, without its query, or "" when no whole request head arrived in time.
  static std::string readPath(int fd) {
    std::string head;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
      if (std::chrono::steady_clock::now() > deadline) return {};
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buf[2048];
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return {};
      head.append(buf, static_cast<size_t>(n));
    }
    size_t start = head.find(' ');
    size_t end = start == std::string::npos ? start : head.find(' ', start + 1);
    if (end == std::string::npos) return {};
    std::string target = head.substr(start + 1, end - start - 1);
    return target.substr(0, target.find('?'));
  }

  static void sendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
      ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  void serve(int fd) {
    std::string path = readPath(fd);
    Route r;
    {
      std::lock_guard lock(mutex_);
      if (!path.empty()) ++hits_[path];
      auto it = routes_.find(path);
      if (it != routes_.end())
        r = it->second;
      else
        r = Route{404, "not found"};
    }
    if (path.empty() || r.hangUp) {
      ::close(fd);
      return;
    }
    if (r.stallSeconds > 0) {
      std::unique_lock lock(mutex_);
      stopped_.wait_for(lock, std::chrono::duration<double>(r.stallSeconds),
                        [this] { return stop_; });
      lock.unlock();
      ::close(fd);
      return;
    }
    std::string reply = "HTTP/1.1 " + std::to_string(r.status) + " Answer\r\n";
    reply += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    if (!r.location.empty()) reply += "Location: " + r.location + "\r\n";
    reply += "Connection: close\r\n\r\n";
    if (r.dripBytesPerSecond > 0) {
      sendAll(fd, reply);
      const auto gap = std::chrono::duration<double>(1.0 / r.dripBytesPerSecond);
      for (char c : r.body) {
        std::unique_lock lock(mutex_);
        if (stopped_.wait_for(lock, gap, [this] { return stop_; })) break;
        lock.unlock();
        if (::send(fd, &c, 1, MSG_NOSIGNAL) != 1) break;  // the client gave up
      }
      ::close(fd);
      return;
    }
    reply += r.body;
    sendAll(fd, reply);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
  }

  int fd_;
  int port_;
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;                     // guarded by mutex_
  std::map<std::string, Route> routes_;   // guarded by mutex_
  std::map<std::string, size_t> hits_;    // guarded by mutex_
  std::vector<std::thread> connections_;  // guarded by mutex_ while the acceptor runs
};

}  // namespace rt::test
