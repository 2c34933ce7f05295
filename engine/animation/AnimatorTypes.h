#pragma once
// Small value types the animation controller hands out.

#include <string_view>

namespace tq {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

/// A state of a layer as the controller sees it this frame.
struct AnimatorStateInfo {
  std::string_view name;       ///< the state's name (valid while the controller asset lives)
  int nameHash = 0;            ///< StringToHash(name)
  float normalizedTime = 0.0f; ///< 0 at the start, 1 at the end of the first loop, 2.5 halfway through the third
  float length = 0.0f;         ///< seconds one loop of the state's motion takes at speed 1
  float speed = 1.0f;          ///< the state's speed times its speed parameter
  bool loop = false;           ///< the motion loops
  bool valid = false;          ///< false when there is no such state (e.g. no next state)

  /// True when the state is called `stateName`.
  bool IsName(std::string_view stateName) const { return valid && name == stateName; }
};

/// The cross-fade a layer is in.
struct AnimatorTransitionInfo {
  float normalizedTime = 0.0f; ///< 0 at the start of the fade, 1 at its end
  float duration = 0.0f;       ///< seconds
  bool valid = false;          ///< false when the layer is not fading
};

/// The hash the controller uses for state and parameter names (FNV-1a, 32 bits).
constexpr int AnimatorStringToHash(std::string_view name) {
  unsigned h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return static_cast<int>(h);
}

} // namespace tq
