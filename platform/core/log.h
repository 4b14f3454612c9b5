// The runtime's log: one line per call, to stderr (on by default) and optionally appended to a
// file, as "[debug] text" / "[error] text". Thread-safe: any thread may log (ad-network callbacks
// do). A newline or carriage return inside the text is written as "\n" / "\r" so that every call
// stays one physical line; LogCapture keeps the text as it was given.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class LogLevel { Debug, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void debug(std::string_view text);
  static void error(std::string_view text);
  static void write(LogLevel level, std::string_view text);

  static void setStderr(bool on);  // default on
  // Error only: debug lines still reach the file and captures, not the terminal.
  static void setStderrLevel(LogLevel minimum);
  // Appends to this file from now on (flushed after every line, so a crash loses nothing that was
  // logged). An empty path closes the file. A file that cannot be opened is reported as an error
  // line and logging goes on without it.
  static void setFile(const std::filesystem::path& p);
};

// RAII test sink: while alive, every line logged from any thread is also recorded here. Captures
// nest: each live capture records every line.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> lines() const;
  bool contains(std::string_view fragment, LogLevel level) const;  // substring match
  size_t count(std::string_view fragment, LogLevel level) const;
  void clear();

 private:
  friend class Log;
  std::vector<LogLine> lines_;  // guarded by the log's mutex
};

}  // namespace rt
