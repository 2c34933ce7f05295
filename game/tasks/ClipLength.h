#pragma once
// The length the workshop jobs wait for after playing a step: the last clip of the controller
// named `clip`, else its first clip. Shared by the tyre, oil and spark-plug jobs.

#include <string_view>

namespace tq {
class Animator;
} // namespace tq

/// Seconds; 0 when `controller` is null or has no clips at all.
float ClipLength(const tq::Animator* controller, std::string_view clip);
