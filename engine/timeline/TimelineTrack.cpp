/*
 * Finds when a track's content ends: the latest time across all four lists, whatever the kind, or
 * 0 when empty.
 */
#include "engine/timeline/TimelineTrack.h"

#include <algorithm>

namespace tq {

double TimelineTrack::End() const {
  double end = 0.0;
  for (const auto& s : spans) end = std::max(end, s.end);
  for (const auto& k : keys) end = std::max(end, k.time);
  for (const auto& s : signals) end = std::max(end, s.time);
  for (const auto& c : clips) end = std::max(end, c.start + c.duration);
  return end;
}

} // namespace tq
