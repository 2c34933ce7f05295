/*
 * Hands the one shared TypeRegistry to each component class in turn, start-up only;
 * m_AnimatorSetBool takes no argument because it is a state behaviour and registers itself with
 * StateBehaviourRegistry instead.
 */
#include "game/player/PlayerTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/player/ChManager.h"
#include "game/player/ControllerInputManager.h"
#include "game/player/GroundMechanics.h"
#include "game/player/HumanoidBehavior.h"
#include "game/player/LookAtIKHandler.h"
#include "game/player/PickUpStuff.h"
#include "game/player/StateIK.h"
#include "game/player/m_AnimatorSetBool.h"

void RegisterPlayerTypes() {
  auto& r = tq::TypeRegistry::Get();
  GroundMechanics::Reflect(r);
  ControllerInputManager::Reflect(r);
  HumanoidBehavior::Reflect(r);
  ChManager::Reflect(r);
  StateIK::Reflect(r);
  PickUpStuff::Reflect(r);
  LookAtIKHandler::Reflect(r);
  m_AnimatorSetBool::Reflect();
}
