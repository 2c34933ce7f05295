/*
 * Writes each line under one mutex, first to the console if the switches allow it, then to every
 * live LogCapture. Captures form a linked stack headed by g_capture, so they must be destroyed in
 * the reverse order of their creation, as scoped locals are.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace tq {
namespace {
LogCapture* g_capture = nullptr;
bool g_console = true;
bool g_debug = false;
std::mutex g_mutex; // ad and notification workers write too
} // namespace

void Log::Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(g_mutex);
  if (g_console && (level != LogLevel::Debug || g_debug)) {
    const char* prefix = level == LogLevel::Info      ? ""
                         : level == LogLevel::Warning ? "warning: "
                         : level == LogLevel::Debug   ? "debug: "
                                                      : "error: ";
    std::FILE* out = level == LogLevel::Info ? stdout : stderr;
    // A string_view need not end in a null byte, so its length is passed as the precision.
    std::fprintf(out, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    std::fflush(out);
  }
  // Outside the console test, so captures record lines the console switches hold back.
  for (LogCapture* c = g_capture; c; c = c->m_outer) c->m_lines.push_back({level, std::string(text)});
}

void Log::SetConsoleEnabled(bool enabled) { g_console = enabled; }
void Log::SetDebugEnabled(bool enabled) { g_debug = enabled; }

LogCapture::LogCapture() : m_outer(g_capture) { g_capture = this; }
LogCapture::~LogCapture() { g_capture = m_outer; }

// The whole text must match: after lines "ab" and "abc", Count("ab") gives 1.
int LogCapture::Count(std::string_view text) const {
  int n = 0;
  for (const auto& l : m_lines) n += l.text == text;
  return n;
}

bool LogCapture::Contains(std::string_view fragment) const {
  for (const auto& l : m_lines)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  for (const auto& l : m_lines)
    if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
  return false;
}

} // namespace tq
