/*
 * Pairs finger bones with pose transforms once per pose root, then blends local rotations on each
 * solve. Match fills two parallel arrays, where an empty entry on either side leaves that finger
 * as animated.
 */
#include "engine/ik/HandPoser.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>
#include <string>

namespace tq {
namespace {

// Gives the names from just below the ancestor down to t, joined by '/', which is the form Match
// passes to Find on the pose root.
std::string PathBelow(const Transform& ancestor, const Transform& t) {
  std::string path = t.GetGameObject().Name();
  for (const Transform* p = t.Parent(); p && p != &ancestor; p = p->Parent())
    path = p->GetGameObject().Name() + "/" + path;
  return path;
}

} // namespace

void HandPoser::Match() {
  m_matchedRoot = poseRoot.Get();
  const HumanBone first = side == HandSide::Left ? HumanBone::LeftThumbProximal : HumanBone::RightThumbProximal;
  Transform* hand = Bone(side == HandSide::Left ? HumanBone::LeftHand : HumanBone::RightHand);
  for (int i = 0; i < kFingerBones; ++i) {
    // Relies on the hand's 15 finger bones having consecutive HumanBone values, starting at the
    // proximal thumb.
    m_fingers[static_cast<size_t>(i)] = Bone(static_cast<HumanBone>(static_cast<int>(first) + i));
    m_pose[static_cast<size_t>(i)].Reset();
    Transform* finger = m_fingers[static_cast<size_t>(i)].Get();
    // A finger outside the hand would yield a path running up to the scene root, so it stays
    // unpaired.
    if (!finger || !hand || !m_matchedRoot || !finger->IsChildOf(*hand)) continue;
    m_pose[static_cast<size_t>(i)] = m_matchedRoot->Find(PathBelow(*hand, *finger));
  }
}

void HandPoser::Solve() {
  if (!poseRoot) return;
  if (poseRoot.Get() != m_matchedRoot) Match();
  const float w = std::clamp(weight, 0.0f, 1.0f);
  if (w <= 0.0f) return;
  for (int i = 0; i < kFingerBones; ++i) {
    Transform* finger = m_fingers[static_cast<size_t>(i)].Get();
    Transform* pose = m_pose[static_cast<size_t>(i)].Get();
    if (finger && pose)
      finger->SetLocalRotation(glm::normalize(glm::slerp(finger->LocalRotation(), pose->LocalRotation(), w)));
  }
}

void HandPoser::Reflect(TypeRegistry& registry) {
  registry.Register<HandPoser, IkSolver>("HandPoser")
      .Field("side", &HandPoser::side)
      .Field("poseRoot", &HandPoser::poseRoot)
      .Field("weight", &HandPoser::weight);
}

} // namespace tq
