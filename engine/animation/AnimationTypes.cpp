#include "engine/animation/AnimationTypes.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/Avatar.h"
#include "engine/io/Resources.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/TypeRegistry.h"

namespace tq {

void RegisterAnimationTypes() {
  TypeRegistry& registry = TypeRegistry::Get();
  if (registry.Find("Animator")) return;
  registry.Register<Animator, Behaviour>("Animator")
      .Field("controller", &Animator::controller)
      .Field("avatar", &Animator::avatar)
      .Field("applyRootMotion", &Animator::applyRootMotion)
      .Field("speed", &Animator::speed)
      .OpFn("Play", ArgKind::String, [](Animator& a, const Arg& arg) { a.Play(std::get<std::string>(arg)); })
      .OpFn("SetTrigger", ArgKind::String,
            [](Animator& a, const Arg& arg) { a.SetTrigger(std::get<std::string>(arg)); })
      .OpFn("ResetTrigger", ArgKind::String,
            [](Animator& a, const Arg& arg) { a.ResetTrigger(std::get<std::string>(arg)); })
      .Op("Rebind", &Animator::Rebind);
  Resources::RegisterLoader<AnimationClip>(&AnimationClip::LoadFromContent);
  Resources::RegisterLoader<Avatar>(&Avatar::LoadFromContent);
  Resources::RegisterLoader<AnimatorController>(&AnimatorController::LoadFromContent);
}

} // namespace tq
