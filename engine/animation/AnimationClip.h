#pragma once
// A keyframed clip (content/clips/<name>.json), shared by every controller that plays it.
//
//   { "length": 1.0, "loop": true,
//     "curves": [
//       { "bone": "LeftUpperArm", "property": "rotation", "keys": [ { "t": 0, "euler": [0, 0, -70] } ] },
//       { "root": true, "property": "position", "interpolation": "linear",
//         "keys": [ { "t": 0, "value": [0, 0, 0] }, { "t": 1, "value": [0, 0, 1.4] } ] },
//       { "path": "Cap", "property": "position", "keys": [ { "t": 0, "value": [0, 0, 0], "in": [0, 0, 0] } ] },
//       { "path": "Body", "property": "blendShape.Dent", "keys": [ { "t": 0, "value": 100 } ] } ],
//     "events": [ { "time": 0.5, "function": "Step" } ] }
//
// Curves on a humanoid `bone` are relative to the model's bind pose (rotation multiplies it,
// position adds to it), so one clip fits every model. Curves on an object `path` (relative to
// the controller's object) set local values outright. The `root` curves are the clip's travel:
// with root motion on, their change per frame moves the object (or goes to its root-motion
// callback); with it off they are ignored. Float curves drive "blendShape.<name>" of the
// SkinnedMeshRenderer at the path, or "parameter.<name>", a float parameter of the controller.
// Keys take "in"/"out" slopes (per second) or get smooth ones; "interpolation" is "smooth"
// (default), "linear" or "stepped".

#include "engine/animation/AnimationCurve.h"
#include "engine/animation/HumanBone.h"
#include "engine/core/Asset.h"
#include "engine/core/Result.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace tq {

class AnimationClip final : public Asset {
public:
  enum class Target { Root, Bone, Path };
  enum class Property { Position, Rotation, Scale, BlendShape, Parameter };

  struct Curve {
    Target target = Target::Path;
    HumanBone bone = HumanBone::Hips; ///< for Target::Bone
    std::string path;                 ///< for Target::Path
    Property property = Property::Position;
    std::string floatName;            ///< shape or parameter name of a float curve
    AnimationCurve components[3];     ///< x, y, z of position and scale; [0] for floats
    std::vector<float> rotationTimes; ///< seconds
    std::vector<glm::quat> rotations;
    Interpolation mode = Interpolation::Smooth;

    /// Position or scale at `time`.
    glm::vec3 SampleVector(float time) const;
    /// Rotation at `time`.
    glm::quat SampleRotation(float time) const;
    /// Float value at `time`.
    float SampleFloat(float time) const { return components[0].Evaluate(time); }
  };

  struct Event {
    float time = 0.0f;    ///< seconds into the clip
    std::string function; ///< operation called on the controller object's behaviours
    std::string argument; ///< passed when the operation takes a string; may be empty
  };

  /// Seconds; the end of the last key unless "length" says otherwise.
  float length = 1.0f;
  /// Wraps around at the end (else it holds its last pose).
  bool loop = false;
  std::vector<Curve> curves;
  std::vector<Event> events; ///< sorted by time

  /// Reads a clip; every error names `source` and the JSON path.
  static Result<std::shared_ptr<AnimationClip>> Parse(const nlohmann::json& doc, const std::string& source);
  /// Loads content/clips/<name>.json.
  static Result<std::shared_ptr<AnimationClip>> LoadFromContent(const std::string& name);
};

} // namespace tq
