/*
 * Hands the chosen language to Localization and returns its verdict; a refusal is only logged,
 * together with the language that stays current.
 */
#include "engine/localization/SetLanguage.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/localization/Localization.h"

namespace tq {

bool SetLanguage::Apply() {
  if (Localization::SetCurrentLanguage(Language)) return true;
  Log::Info("SetLanguage on '{}': '{}' is not one of the game's languages; the language stays {}",
            GetGameObject().Name(), Language, Localization::CurrentName());
  return false;
}

} // namespace tq
