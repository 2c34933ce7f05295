/*
 * Finds a clip's length by name so a job can time its events to the animation.
 */
#include "game/tasks/ClipLength.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"

float ClipLength(const tq::Animator* controller, std::string_view clip) {
  if (!controller) return 0.0f;
  const auto& clips = controller->AnimationClips();
  if (clips.empty()) return 0.0f;
  // Stays 0 when no name matches, which selects the first clip.
  size_t index = 0;
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i] && clips[i]->name == clip) index = i;
  return clips[index] ? clips[index]->length : 0.0f;
}
