#pragma once
// Registers the animation components, the clip, avatar and controller loaders.

namespace tq {
void RegisterAnimationTypes();
} // namespace tq
