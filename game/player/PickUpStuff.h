#pragma once
// A carried object: while LerpPosition is true it is placed every frame at a bone of the
// player's skeleton plus PositionOffset along its own right, up and forward axes (its rotation is
// left alone). PickAndDrop binds it to the current player, so a character change is followed;
// the scene's event lists switch LerpPosition.

#include "engine/animation/HumanBone.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <glm/vec3.hpp>

namespace tq {
class Animator;
class Transform;
class TypeRegistry;
} // namespace tq

class StateIK;

class PickUpStuff final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  tq::HumanBone BoneToFollow = tq::HumanBone::RightHand;
  glm::vec3 PositionOffset{0.0f};   ///< metres along the object's own right, up, forward
  glm::vec3 PosOffset{0.0f};        ///< not read
  glm::vec3 RotationOffset{0.0f};   ///< not read
  tq::Ref<tq::Animator> m_Animator; ///< the character whose bone is followed
  float wait = 0.5f;                ///< not read
  bool LerpPosition = false;        ///< follow the bone while true
  tq::Ref<tq::Transform> Holder;    ///< the player's transform, set by PickAndDrop
  bool Pick = false;                ///< the last status given to PickAndDrop
  tq::Ref<StateIK> IK;              ///< the StateIK on this object, found at start

  /// Binds the object to the current player (its controller, transform and solver). Event lists.
  void PickAndDrop(bool status);

  void Start() override;
  void Update() override;
};
