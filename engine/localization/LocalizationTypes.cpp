#include "engine/localization/LocalizationTypes.h"

#include "engine/localization/LocalizedLabel.h"
#include "engine/localization/SetLanguage.h"
#include "engine/reflect/TypeRegistry.h"

namespace tq {

void RegisterLocalizationTypes() {
  auto& registry = TypeRegistry::Get();
  registry.RegisterRecord<LocalizationParameter>("LocalizationParameter")
      .Field("Name", &LocalizationParameter::Name)
      .Field("Value", &LocalizationParameter::Value);
  LocalizedLabel::Reflect(registry);
  SetLanguage::Reflect(registry);
}

} // namespace tq
