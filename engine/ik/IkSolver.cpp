#include "engine/ik/IkSolver.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ik/IkSystem.h"
#include "engine/reflect/TypeRegistry.h"

namespace tq {

void IkSolver::OnEnable() {
  if (World* world = GetWorld())
    if (auto* system = world->TryGet<IkSystem>()) system->Add(*this);
}

void IkSolver::OnDisable() {
  if (World* world = GetWorld())
    if (auto* system = world->TryGet<IkSystem>()) system->Remove(*this);
}

Animator* IkSolver::CharacterAnimator() {
  for (GameObject* o = &GetGameObject(); o; o = o->Parent())
    if (auto* a = o->GetComponent<Animator>()) return a;
  return nullptr;
}

Transform* IkSolver::Bone(HumanBone bone) {
  Animator* a = CharacterAnimator();
  return a ? a->GetBoneTransform(bone) : nullptr;
}

void IkSolver::Reflect(TypeRegistry& registry) { registry.Register<IkSolver, Behaviour>("IkSolver"); }

} // namespace tq
