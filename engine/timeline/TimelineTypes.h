#pragma once

namespace tq {
/// Registers the TimelinePlayer component, its records and enums, and the timeline asset
/// loader (content/timelines/<name>.json). Called once by the app at start.
void RegisterTimelineTypes();
} // namespace tq
