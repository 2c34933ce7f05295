/*
 * Passes the one shared type registry to the camera rig's components, each of which registers its
 * own fields.
 */
#include "game/presentation/PresentationTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/presentation/CameraDepth.h"
#include "game/presentation/CameraFocus.h"
#include "game/presentation/CameraManager.h"

void RegisterPresentationTypes() {
  auto& r = tq::TypeRegistry::Get();
  CameraManager::Reflect(r);
  CameraFocus::Reflect(r);
  CameraDepth::Reflect(r);
}
