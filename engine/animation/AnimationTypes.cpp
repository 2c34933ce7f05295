/*
 * Announces the bone enum and the Animator to the type registry and sets up loading by name for
 * clips, avatars and controllers.
 */
#include "engine/animation/AnimationTypes.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/Avatar.h"
#include "engine/animation/HumanBone.h"
#include "engine/io/Resources.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/TypeRegistry.h"

namespace tq {

void RegisterAnimationTypes() {
  TypeRegistry& registry = TypeRegistry::Get();
  // Reflect below registers "Animator", so finding it means the registration has run and a
  // repeated call does nothing.
  if (registry.Find("Animator")) return;
  // Game components name bones in scene files ("BoneToFollow": "RightHand").
  std::vector<std::pair<std::string, int>> bones;
  // Each bone's value is its index, the number that casts back to HumanBone.
  for (int b = 0; b < kHumanBoneCount; ++b)
    bones.emplace_back(std::string(HumanBoneName(static_cast<HumanBone>(b))), b);
  registry.RegisterEnum<HumanBone>("HumanBone", std::move(bones));
  Animator::Reflect(registry);
  Resources::RegisterLoader<AnimationClip>(&AnimationClip::LoadFromContent);
  Resources::RegisterLoader<Avatar>(&Avatar::LoadFromContent);
  Resources::RegisterLoader<AnimatorController>(&AnimatorController::LoadFromContent);
}

} // namespace tq
