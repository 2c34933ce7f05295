#pragma once
// A controller asset (content/controllers/<name>.json): parameters, layers of states, blend
// trees and transitions. Shared; each Animator keeps its own running state.
//
//   { "parameters": [ { "name": "Forward", "type": "float" }, { "name": "Action", "type": "bool" } ],
//     "layers": [ { "name": "Base", "weight": 1, "blending": "override", "mask": ["Spine", "Head"],
//       "defaultState": "Grounded",
//       "states": [
//         { "name": "Grounded", "speed": 1, "speedParameter": "AnimSpeed",
//           "blendTree": { "type": "2d", "parameters": ["Turn", "Forward"],
//                          "children": [ { "clip": "Idle", "position": [0, 0] }, ... ] },
//           "transitions": [ { "to": "Wave", "conditions": [ { "parameter": "Action", "mode": "if" } ],
//                              "duration": 0.2, "fixedDuration": true, "exitTime": 0.9, "offset": 0 } ],
//           "behaviours": [ { "type": "m_AnimatorSetBool", "BoolString": "Grab" } ] },
//         { "name": "Wave", "clip": "Wave" } ],
//       "anyStateTransitions": [ ... ] } ] }
//
// Parameter types: float, int, bool, trigger. Condition modes: if, ifNot (bools, triggers),
// greater, less (floats, ints), equals, notEqual (ints), each with a "threshold". A transition
// with an "exitTime" waits for that normalised time of its state; "duration" is normalised to
// the source state's length unless "fixedDuration" is true (seconds); "offset" is the
// destination's starting normalised time. Blend trees: "1d" on one parameter with child
// "threshold"s, "2d" (freeform) on two with child "position"s. Layers blend "override" or
// "additive" (relative to each clip's first frame); a "mask" lists the humanoid bones and object
// paths the layer may move.

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorTypes.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/core/Asset.h"
#include "engine/core/Result.h"

#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace tq {

class AnimatorController final : public Asset {
public:
  struct Parameter {
    std::string name;
    int hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0.0f; ///< bools and triggers: 0 or 1
  };
  enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
  struct Condition {
    ConditionMode mode = ConditionMode::If;
    int parameter = 0; ///< index into parameters
    float threshold = 0.0f;
  };
  struct Transition {
    int destination = 0; ///< state index in the layer
    std::vector<Condition> conditions;
    float duration = 0.25f;
    bool fixedDuration = false;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float offset = 0.0f;
  };
  enum class MotionKind { None, Clip, Blend1D, Blend2D };
  struct BlendChild {
    int clip = 0;
    float threshold = 0.0f;
    glm::vec2 position{0.0f};
  };
  struct Motion {
    MotionKind kind = MotionKind::None;
    int clip = -1;                    ///< MotionKind::Clip
    int parameterX = -1;              ///< blend trees
    int parameterY = -1;              ///< 2D blend trees
    std::vector<BlendChild> children; ///< 1D: sorted by threshold
  };
  using BehaviourFactory = std::function<std::unique_ptr<StateMachineBehaviour>()>;
  struct State {
    std::string name;
    int hash = 0;
    Motion motion;
    float speed = 1.0f;
    int speedParameter = -1;
    std::vector<Transition> transitions;
    std::vector<BehaviourFactory> behaviours;
  };
  enum class Blending { Override, Additive };
  struct Layer {
    std::string name;
    float weight = 1.0f;
    Blending blending = Blending::Override;
    bool masked = false;
    std::vector<std::string> mask; ///< humanoid bone names and object paths
    std::vector<State> states;
    int defaultState = 0;
    std::vector<Transition> anyStateTransitions;
  };

  std::vector<Parameter> parameters;
  std::vector<Layer> layers;
  /// Every clip the states use, in the order they appear (a clip used twice is listed twice).
  std::vector<std::shared_ptr<AnimationClip>> clips;

  /// Index of the parameter named `name`, or -1.
  int FindParameter(std::string_view name) const;
  /// Index of the state named `name` in `layer`, or -1.
  int FindState(int layer, std::string_view name) const;

  /// Reads a controller; clips load through Resources. Every error names `source` and the JSON path.
  static Result<std::shared_ptr<AnimatorController>> Parse(const nlohmann::json& doc, const std::string& source);
  /// Loads content/controllers/<name>.json.
  static Result<std::shared_ptr<AnimatorController>> LoadFromContent(const std::string& name);
};

} // namespace tq
