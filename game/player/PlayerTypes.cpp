#include "game/player/PlayerTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/player/ChManager.h"
#include "game/player/ControllerInputManager.h"
#include "game/player/GroundMechanics.h"
#include "game/player/HumanoidBehavior.h"
#include "game/player/StateIK.h"

void RegisterPlayerTypes() {
  auto& r = tq::TypeRegistry::Get();
  GroundMechanics::Reflect(r);
  ControllerInputManager::Reflect(r);
  HumanoidBehavior::Reflect(r);
  ChManager::Reflect(r);
  StateIK::Reflect(r);
}
