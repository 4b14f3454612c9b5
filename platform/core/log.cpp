/*
 * Formats each message once, then hands it to stderr, the log file and the live captures under one
 * mutex, so lines from different threads neither mix nor differ in order between sinks. A
 * LogCapture registers its own address while it lives; write appends to its lines directly, and
 * its readers take the same mutex. That mutex is not recursive, so code holding it must not log.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace rt {
namespace {

struct LogState {
  std::mutex mu;
  bool toStderr = true;
  LogLevel stderrMin = LogLevel::Debug;
  std::FILE* file = nullptr;
  std::vector<LogCapture*> captures;
};

// Never destroyed, so that logging from static initialisers and destructors stays safe.
LogState& logState() {
  static LogState* s = new LogState;
  return *s;
}

std::string formatLine(LogLevel level, std::string_view text) {
  std::string line = level == LogLevel::Error ? "[error] " : "[debug] ";
  line.reserve(line.size() + text.size() + 1);
  for (char c : text) {
    if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else {
      line += c;
    }
  }
  line += '\n';
  return line;
}

}  // namespace

void Log::debug(std::string_view text) {
  write(LogLevel::Debug, text);
}
void Log::error(std::string_view text) {
  write(LogLevel::Error, text);
}

void Log::write(LogLevel level, std::string_view text) {
  LogState& s = logState();
  const std::string line = formatLine(level, text);
  std::lock_guard lock(s.mu);
  // Errors pass whatever the minimum level is, and setStderr(false) silences both levels. Neither
  // setting affects the file or the captures.
  if (s.toStderr && (level == LogLevel::Error || s.stderrMin == LogLevel::Debug)) {
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  if (s.file) {
    std::fwrite(line.data(), 1, line.size(), s.file);
    std::fflush(s.file);
  }
  for (LogCapture* c : s.captures) {
    c->lines_.push_back(LogLine{level, std::string(text)});
  }
}

void Log::setStderr(bool on) {
  LogState& s = logState();
  std::lock_guard lock(s.mu);
  s.toStderr = on;
}

void Log::setStderrLevel(LogLevel minimum) {
  LogState& s = logState();
  std::lock_guard lock(s.mu);
  s.stderrMin = minimum;
}

void Log::setFile(const std::filesystem::path& p) {
  LogState& s = logState();
  // Carries the message out of the locked block: error() ends in write, which takes the same mutex
  // and would deadlock inside it.
  std::string failure;
  {
    std::lock_guard lock(s.mu);
    // The old file is closed first, so if the new one cannot be opened, file logging stops instead
    // of continuing in the old file.
    if (s.file) {
      std::fclose(s.file);
      s.file = nullptr;
    }
    if (!p.empty()) {
      s.file = std::fopen(p.c_str(), "a");
      if (!s.file) {
        failure = "log: cannot open log file '" + p.string() + "': " + std::strerror(errno);
      }
    }
  }
  if (!failure.empty()) error(failure);
}

LogCapture::LogCapture() {
  LogState& s = logState();
  std::lock_guard lock(s.mu);
  s.captures.push_back(this);
}

LogCapture::~LogCapture() {
  LogState& s = logState();
  std::lock_guard lock(s.mu);
  // Members are destroyed after this body, so the address leaves the list before lines_ goes away
  // and write cannot reach a dead vector.
  std::erase(s.captures, this);
}

// Returns a copy, because other threads may append as soon as the lock is released.
std::vector<LogLine> LogCapture::lines() const {
  std::lock_guard lock(logState().mu);
  return lines_;
}

// Takes no lock of its own, since count does.
bool LogCapture::contains(std::string_view fragment, LogLevel level) const {
  return count(fragment, level) > 0;
}

size_t LogCapture::count(std::string_view fragment, LogLevel level) const {
  std::lock_guard lock(logState().mu);
  return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.level == level && l.text.find(fragment) != std::string::npos;
  }));
}

void LogCapture::clear() {
  std::lock_guard lock(logState().mu);
  lines_.clear();
}

}  // namespace rt
