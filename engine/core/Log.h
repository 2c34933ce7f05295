#pragma once
// Console log: plain text lines at info, warning or error level.
//
// Every line goes to the console, debug lines only once turned on (TORQWAY_DEBUG_LOG=1); tests
// attach a LogCapture to read them back, debug lines included. Writing is safe from any thread.

#include <fmt/format.h>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

enum class LogLevel { Info, Warning, Error, Debug };

struct LogLine {
  LogLevel level = LogLevel::Info;
  std::string text;
};

class Log {
public:
  /// Writes one line at the given level. Any thread.
  static void Write(LogLevel level, std::string_view text);
  /// Lines that follow a run step by step (ad calls and callbacks, requests).
  static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }

  template <typename... Args> static void Info(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args> static void Warning(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args> static void Error(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args> static void Debug(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Debug, fmt::format(f, std::forward<Args>(args)...));
  }

  /// Turns console output off (tests that only want captured lines) or back on.
  static void SetConsoleEnabled(bool enabled);
  /// Shows debug lines on the console too (captures always see them).
  static void SetDebugEnabled(bool enabled);
};

/// Records every line written while it lives; captures nest, the innermost sees all lines too.
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return m_lines; }
  /// Number of lines whose text equals `text` exactly.
  int Count(std::string_view text) const;
  /// True when some line contains `fragment`.
  bool Contains(std::string_view fragment) const;
  /// True when some line at `level` contains `fragment`.
  bool Contains(LogLevel level, std::string_view fragment) const;
  void Clear() { m_lines.clear(); }

private:
  friend class Log;
  std::vector<LogLine> m_lines;
  LogCapture* m_outer = nullptr;
};

} // namespace tq
