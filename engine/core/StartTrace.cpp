/*
 * Keeps a fixed table of named time points behind one mutex; Finish closes it to further marks and
 * Describe formats it as milliseconds from a given start.
 */
#include "engine/core/StartTrace.h"

#include <fmt/format.h>
#include <mutex>

namespace tq {
namespace {

struct Stage {
  const char* name = nullptr;
  StartTrace::Clock::time_point at{};
};

Stage g_stages[StartTrace::kMaxStages];
int g_count = 0;
bool g_finished = false;
std::mutex g_mutex;

} // namespace

void StartTrace::Mark(const char* stage) {
  const std::lock_guard lock(g_mutex);
  // Dropping the mark here keeps g_count within the array, so the write below stays in bounds.
  if (g_finished || g_count >= kMaxStages) return;
  g_stages[g_count++] = {stage, Clock::now()};
}

void StartTrace::Finish() {
  const std::lock_guard lock(g_mutex);
  g_finished = true;
}

std::string StartTrace::Describe(Clock::time_point start) {
  const std::lock_guard lock(g_mutex);
  std::string out;
  for (int i = 0; i < g_count; ++i) {
    if (!out.empty()) out += ", ";
    out += fmt::format("{} {:.1f}", g_stages[i].name,
                       std::chrono::duration<double, std::milli>(g_stages[i].at - start).count());
  }
  return out;
}

} // namespace tq
