/*
 * Puts a solver in the world's IkSystem while it is enabled and finds the character's bones for
 * it. Bone goes through CharacterAnimator, which keeps its last search result until the hierarchy
 * version changes.
 */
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
  const std::uint64_t version = GameObject::HierarchyVersion();
  if (version != m_animatorVersion) {
    m_animatorVersion = version;
    // An empty result is kept as well: with no Animator up the chain, the parents are walked again
    // only once the version moves.
    m_animator = nullptr;
    for (GameObject* o = &GetGameObject(); o && !m_animator; o = o->Parent()) m_animator = o->GetComponent<Animator>();
  }
  return m_animator.Get();
}

Transform* IkSolver::Bone(HumanBone bone) {
  Animator* a = CharacterAnimator();
  return a ? a->GetBoneTransform(bone) : nullptr;
}

void IkSolver::Reflect(TypeRegistry& registry) { registry.Register<IkSolver, Behaviour>("IkSolver"); }

} // namespace tq
