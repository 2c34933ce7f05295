/*
 * Registers the core scene components and the fade mode enum with the shared type registry.
 */
#include "game/core/CoreTypes.h"

#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/Fading.h"
#include "game/core/GameManager.h"
#include "game/core/TapManager.h"
#include "game/core/UIManager.h"

void RegisterCoreTypes() {
  auto& r = tq::TypeRegistry::Get();
  GameManager::Reflect(r);
  UIManager::Reflect(r);
  TapManager::Reflect(r);

  // These numbers must match FadingMode, whose values Fade also uses as target alphas.
  r.RegisterEnum<FadingMode>("FadingMode", {{"FadeOut", 0}, {"FadeIn", 1}});
  Fading::Reflect(r);
}
