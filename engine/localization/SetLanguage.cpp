#include "engine/localization/SetLanguage.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "engine/reflect/TypeRegistry.h"

namespace tq {

bool SetLanguage::Apply() {
  if (Localization::SetCurrentLanguage(Language)) return true;
  Log::Info("SetLanguage on '{}': '{}' is not one of the game's languages; the language stays {}",
            GetGameObject().Name(), Language, Localization::CurrentName());
  return false;
}

void SetLanguage::Reflect(TypeRegistry& registry) {
  registry.Register<SetLanguage, Behaviour>("SetLanguage")
      .Field("Language", &SetLanguage::Language)
      .Op("ApplyLanguage", &SetLanguage::ApplyLanguage);
}

} // namespace tq
