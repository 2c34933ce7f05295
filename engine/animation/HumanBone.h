#pragma once
// The bones of the one humanoid skeleton every character shares. Clips name these bones, an
// avatar maps them to a model's transforms, so one clip drives every model.

#include <array>
#include <optional>
#include <string_view>

namespace tq {

enum class HumanBone {
  Hips,
  Spine,
  Chest,
  Neck,
  Head,
  Jaw,
  LeftEye,
  RightEye,
  LeftShoulder,
  LeftUpperArm,
  LeftLowerArm,
  LeftHand,
  RightShoulder,
  RightUpperArm,
  RightLowerArm,
  RightHand,
  LeftUpperLeg,
  LeftLowerLeg,
  LeftFoot,
  LeftToes,
  RightUpperLeg,
  RightLowerLeg,
  RightFoot,
  RightToes,
  LeftThumbProximal,
  LeftThumbIntermediate,
  LeftThumbDistal,
  LeftIndexProximal,
  LeftIndexIntermediate,
  LeftIndexDistal,
  LeftMiddleProximal,
  LeftMiddleIntermediate,
  LeftMiddleDistal,
  LeftRingProximal,
  LeftRingIntermediate,
  LeftRingDistal,
  LeftLittleProximal,
  LeftLittleIntermediate,
  LeftLittleDistal,
  RightThumbProximal,
  RightThumbIntermediate,
  RightThumbDistal,
  RightIndexProximal,
  RightIndexIntermediate,
  RightIndexDistal,
  RightMiddleProximal,
  RightMiddleIntermediate,
  RightMiddleDistal,
  RightRingProximal,
  RightRingIntermediate,
  RightRingDistal,
  RightLittleProximal,
  RightLittleIntermediate,
  RightLittleDistal,
  Count
};

inline constexpr int kHumanBoneCount = static_cast<int>(HumanBone::Count);

/// The bone's name as clips and avatars write it ("LeftUpperArm").
std::string_view HumanBoneName(HumanBone bone);
/// The bone of that exact name, or nothing.
std::optional<HumanBone> HumanBoneFromName(std::string_view name);

} // namespace tq
